#pragma once
// Diagnostic log: information, warning and error lines to stderr. The game's own log
// lines ("Game is Over!", "Pause!") are information lines. Tests capture lines with
// LogCapture. Main thread and worker threads may log; the sink is thread-safe.
#include <spdlog/fmt/fmt.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

void write(Level level, std::string_view message);
void setLevel(Level level);
Level level();
/// Parses "debug", "info", "warning", "error", "off"; returns false for anything else.
bool parseLevel(std::string_view text, Level& out);

template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) {
    if (level() <= Level::Debug) write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
    if (level() <= Level::Info) write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) {
    if (level() <= Level::Warning) write(Level::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) {
    if (level() <= Level::Error) write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

struct Line {
    Level level;
    std::string text;
};

/// Collects every line written while it lives (in addition to stderr, unless quiet).
/// Captures nest; the innermost one decides whether stderr is silenced.
class LogCapture {
  public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    /// Lines at the given level containing `needle`.
    int count(Level level, std::string_view needle = {}) const;
    bool contains(std::string_view needle) const;
    void clear();

  private:
    friend void write(Level, std::string_view);
    void add(Level level, std::string_view text);
    mutable std::vector<Line> lines_;
    bool quiet_;
    LogCapture* outer_;
};

}  // namespace eng::log
