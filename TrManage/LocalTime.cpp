#include "TrManage/LocalTime.h"

#include "platform/Env.h"

#include <cstdio>

namespace {
std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}
} // namespace

std::time_t Now() {
    return Clock() ? Clock()() : Env::Current().Now();
}

void SetClockForTests(std::function<std::time_t()> clock) {
    Clock() = std::move(clock);
}

void LocalTm(std::time_t t, std::tm& out) {
    out = std::tm{};
    if (!Env::Current().LocalTime(t, out))
        out = std::tm{};
}

std::string LocalTimeText19() {
    const std::time_t t = Now();
    std::tm tm{};
    LocalTm(t, tm);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}
