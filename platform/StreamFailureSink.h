// Where a trace stream reports that opening or writing its file failed: the
// stream calls Failed at the moment of the failure, with a text naming the
// operation, the file and the system's reason. The trace manager gives one to
// the files it records into, so that a host can learn that a recording is not
// whole instead of finding out from the file later.
#pragma once

#include <string>

class StreamFailureSink {
public:
    virtual void Failed(const std::string& text) = 0;

protected:
    ~StreamFailureSink() = default;
};
