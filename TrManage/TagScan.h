// The tag scan of the trace reader: how a stored trace is cut into tag texts.
// Both the library's element reader (CTrFile::ReadElement) and the public
// TraceReader scan with it, so that they find the same elements.
#pragma once

#include <string>

class TraceStream;

// Reads up to the end of the next tag text: "<" and what follows it up to the
// first blank (consumed, not kept) or up to and including the first ">".
// Characters outside a tag are passed over; a blank or ">" met outside a tag
// ends an empty text or the text ">". Returns false at the end of the stream;
// tag then holds the text of a tag cut by the end (empty when there is none).
bool ScanTagText(TraceStream& stream, std::string& tag);

// The tags the reader passes over silently: "<INFO>", "</INFO>", "</SESMARK>"
// and "</COMMAND>". Every other tag text is reported.
bool IsPassedOverTag(const std::string& tag);
