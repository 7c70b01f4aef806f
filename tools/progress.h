/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// progress.h - progress of a long sweep on stderr.
//
// On a terminal: one line redrawn a few times a second, with a bar, the
// share done, the rate and the time left.  Otherwise: a plain line at each
// quarter of the work, so that logs stay short.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class Progress {
public:
    // `total` units of work; `enabled` false shows nothing at all.
    Progress(std::string label, std::uint64_t total, bool enabled = true);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Records n more units done; thread-safe.
    void advance(std::uint64_t n);
    // Ends the display (called by the destructor if not before).
    void finish();
    double seconds() const;

private:
    void draw(bool final);
    std::string label_;
    std::uint64_t total_;
    bool enabled_, tty_, finished_ = false;
    std::atomic<std::uint64_t> done_{0};
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned quarters_shown_ = 0;
    std::thread redraw_;
};
