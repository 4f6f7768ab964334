/*
 * Filters log lines by a global level, then hands them to the innermost capture and, unless that
 * is quiet, to a spdlog stderr logger. Captures form a stack linked through outer_, with g_capture
 * at the top. The level is atomic and read without a lock, while g_mutex guards the stack and the
 * captured lines.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>

namespace eng::log {
namespace {

std::atomic<Level> g_level{Level::Info};
std::mutex g_mutex;
LogCapture* g_capture = nullptr;

spdlog::logger& logger() {
    static std::shared_ptr<spdlog::logger> l = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto lg = std::make_shared<spdlog::logger>("flipdrive", sink);
        lg->set_pattern("[%l] %v");
        // Lets everything through, so g_level alone decides what is printed.
        lg->set_level(spdlog::level::trace);
        return lg;
    }();
    return *l;
}

spdlog::level::level_enum toSpd(Level l) {
    switch (l) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        default:
            return spdlog::level::off;
    }
}

}  // namespace

void write(Level level, std::string_view message) {
    // Checked again here because write can be called directly, without the templates' own check.
    if (level < g_level.load()) return;
    // Copied out under the lock, so that printing happens after g_mutex is released.
    bool quiet = false;
    {
        std::lock_guard lock(g_mutex);
        if (g_capture) {
            g_capture->add(level, message);
            quiet = g_capture->quiet_;
        }
    }
    // The message goes in as an argument, so braces inside it are not read as format fields.
    if (!quiet) logger().log(toSpd(level), "{}", message);
}

void setLevel(Level level) {
    g_level = level;
}
Level level() {
    return g_level.load();
}

bool parseLevel(std::string_view t, Level& out) {
    if (t == "debug")
        out = Level::Debug;
    else if (t == "info")
        out = Level::Info;
    else if (t == "warning" || t == "warn")
        out = Level::Warning;
    else if (t == "error")
        out = Level::Error;
    else if (t == "off")
        out = Level::Off;
    else
        return false;
    return true;
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
    std::lock_guard lock(g_mutex);
    outer_ = g_capture;
    g_capture = this;
}

// Captures must end in the reverse order of their creation, since this puts back whatever was on
// top before.
LogCapture::~LogCapture() {
    std::lock_guard lock(g_mutex);
    g_capture = outer_;
}

// Runs with g_mutex already held by write; locking it again here would deadlock.
void LogCapture::add(Level level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (outer_) outer_->lines_.push_back({level, std::string(text)});
}

std::vector<Line> LogCapture::lines() const {
    std::lock_guard lock(g_mutex);
    return lines_;
}

// Matches the exact level, not that level and above. An empty needle is found in any text, so the
// default counts all lines of the level.
int LogCapture::count(Level level, std::string_view needle) const {
    std::lock_guard lock(g_mutex);
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
    return n;
}

bool LogCapture::contains(std::string_view needle) const {
    std::lock_guard lock(g_mutex);
    for (auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(g_mutex);
    lines_.clear();
}

}  // namespace eng::log
