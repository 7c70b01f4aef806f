// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// progress.cpp - see progress.h.
#include "progress.h"

#include <cstdio>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

// Shows how far a long job has got, on stderr, while worker threads add to an atomic count. On a
// terminal a background thread redraws one line until finish sets finished_; elsewhere advance
// itself prints the quarter lines. The mutex guards finished_ and quarters_shown_, and finish
// joins the thread before it draws the last state. A total of 0 is stored as 1, so the divisions
// by total_ stay defined.
Progress::Progress(std::string label, std::uint64_t total, bool enabled)
    : label_(std::move(label)),
      total_(total ? total : 1),
      enabled_(enabled),
      tty_(enabled && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()) {
    if (tty_) {
        redraw_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!finished_) {
                // Gives up the mutex while it waits; a notify from finish ends the wait early, and
                // an early wake-up for no reason merely redraws sooner.
                wake_.wait_for(lock, std::chrono::milliseconds(200));
                // cppcheck-suppress knownConditionTrueFalse ; finish() may have set it during the wait
                if (!finished_) draw(false);
            }
        });
    }
}

Progress::~Progress() { finish(); }

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::advance(std::uint64_t n) {
    const std::uint64_t done = done_.fetch_add(n) + n;
    if (!enabled_ || tty_) return;
    // With a total of 1000, a count going from 240 to 260 gives 1040 / 1000 = 1, the 25% line. The
    // full count gives 4 and is left to finish.
    const unsigned quarter = static_cast<unsigned>(done * 4 / total_);
    if (quarter == 0 || quarter >= 4) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Threads may get the lock out of order, so a lower quarter that arrives late is dropped; a
    // jump past several quarters prints only the last.
    if (quarter > quarters_shown_) {
        quarters_shown_ = quarter;
        std::fprintf(stderr, "%s: %u%% (%llu of %llu) after %.1f s\n", label_.c_str(), quarter * 25,
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), seconds());
    }
}

void Progress::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call, such as the destructor's after an explicit finish, stops here and prints
        // nothing more.
        if (finished_) return;
        finished_ = true;
    }
    // Signalled and joined without the mutex, which the redraw thread needs to wake up and see
    // finished_.
    wake_.notify_all();
    if (redraw_.joinable()) redraw_.join();
    if (enabled_) draw(true);
}

// Called with mutex_ held (or after the redraw thread has ended).
void Progress::draw(bool final) {
    const double secs = seconds();
    const std::uint64_t done = done_.load();
    const double share = static_cast<double>(done) / static_cast<double>(total_);
    const double rate = secs > 0 ? static_cast<double>(done) / secs : 0;
    if (!tty_) {
        if (final)
            std::fprintf(stderr, "%s: done, %llu in %.1f s\n", label_.c_str(), static_cast<unsigned long long>(done),
                         secs);
        return;
    }
    constexpr int width = 30;
    char bar[width + 1];
    const int filled = static_cast<int>(share * width);
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = '\0';
    std::string left;
    // With 250 of 1000 done in 10 s the rate is 25 per second, and 750 / 25 gives "0:30 left".
    if (!final && rate > 0) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): the value is non-negative; whole seconds, half up
        const auto s = static_cast<long long>(static_cast<double>(total_ - done) / rate + 0.5);
        left = fmt::format(", {}:{:02} left", s / 60, s % 60);
    }
    // The carriage return overwrites the previous line, and the closing escape erases what a
    // longer one left behind.
    std::fprintf(stderr, "\r%s [%s] %5.1f%%  %.1f M/s  %.1f s%s\033[K", label_.c_str(), bar, share * 100, rate / 1e6,
                 secs, left.c_str());
    if (final) std::fputc('\n', stderr);
    std::fflush(stderr);
}
