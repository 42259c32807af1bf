#include "host/IniSnapshot.h"

#include "host/IniFile.h"

#include <chrono>

namespace {

bool SameFile(const FileInfo& a, const FileInfo& b) {
    return a.device == b.device && a.id == b.id && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed;
}

std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool IniSnapshot::Refresh(const std::string& path) {
    FileInfo info;
    const bool exists = Env::Current().Info(path, info, true);
    const bool timed = info.modified != 0 || info.changed != 0;
    const bool settled = m_Info.modified < m_ReadAt - kSettled;
    if (m_Held && path == m_Path && exists == m_Exists &&
        (!exists || (timed && settled && SameFile(info, m_Info))))
        return true;
    // The identity is taken before the text: a change made in between gives
    // a text newer than the identity kept, never older, and the next read
    // finds the file changed and reads it again.
    std::string content;
    const std::int64_t readAt = NowNanoseconds();
    if (!IniFile::Load(path, content)) {
        m_Held = false;
        return false;
    }
    if (!m_Held || path != m_Path || content != m_Content) {
        m_Content = std::move(content);
        m_Answers.clear();
    }
    m_Path = path;
    m_Held = true;
    m_Exists = exists;
    m_Info = info;
    m_ReadAt = readAt;
    return true;
}

std::string IniSnapshot::Read(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& def) {
    if (!Refresh(path))
        return def; // there but unreadable: read again next time
    for (const Answer& a : m_Answers)
        if (a.section == section && a.key == key && a.def == def)
            return a.value;
    std::string value = IniFile::ReadFrom(m_Content, section, key, def);
    m_Answers.push_back({section, key, def, value});
    return value;
}
