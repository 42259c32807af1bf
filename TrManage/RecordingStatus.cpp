#include "TrManage/RecordingStatus.h"

void RecordingStatus::Begin() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Failed = false;
    m_Error.clear();
}

void RecordingStatus::SetPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Path != path)
        m_Path = path;
}

void RecordingStatus::Reset() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Path.clear();
    m_Failed = false;
    m_Error.clear();
}

void RecordingStatus::Failed(const FileError& error) {
    std::string text = error.Message();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Failed = true;
    m_Error = std::move(text);
}

std::string RecordingStatus::Path() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Path;
}

bool RecordingStatus::Healthy(std::string& error) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Copied under the same lock as the flag, so text and verdict belong to the same moment.
    error = m_Error;
    return !m_Failed;
}
