// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "app/cli/VTTerminalProgress.h"

namespace {

// Flushes the stream so buffered writes reach the file, then rewinds and reads every byte. The
// tests call it after the progress object's scope ends, so whatever its destructor or end() wrote
// is included.
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
    return s;
}

// The bar has 30 slots; a fraction of 0.5 fills 15 of them, and the percentage follows
// right-aligned in four characters. Fractions above 1 give the same text as 1, as the 7.0 case
// checks.
TEST(TerminalProgress, BarFillsByThirtieths) {
    EXPECT_EQ(VTTerminalProgress::barText(0.0f), "[" + std::string(30, '.') + "]   0%");
    EXPECT_EQ(VTTerminalProgress::barText(0.5f),
              "[" + std::string(15, '#') + std::string(15, '.') + "]  50%");
    EXPECT_EQ(VTTerminalProgress::barText(1.0f), "[" + std::string(30, '#') + "] 100%");
    EXPECT_EQ(VTTerminalProgress::barText(7.0f), VTTerminalProgress::barText(1.0f));
}

// When the output is not a terminal, the title and the bar are never written. Each setLines call
// produces one line, with its two parts joined by a space.
TEST(TerminalProgress, WithoutATerminalEachLineIsWrittenOnce) {
    std::FILE* f = std::tmpfile();
    {
        VTTerminalProgress p(f, false);
        p.begin("Exporting Wave File...");
        p.setLines("Pre-rolling...", "");
        p.setProgress(0.5f);
        p.setLines("Exporting to:", "out.wav");
        p.setProgress(1.0f);
        p.end();
    }
    EXPECT_EQ(contents(f), "Pre-rolling...\nExporting to: out.wav\n");
    std::fclose(f);
}

// On a terminal, each redraw starts with a carriage return and the erase-line escape, then the
// bar, then the lines. The output must end in a newline so that later output starts on a line of
// its own.
TEST(TerminalProgress, OnATerminalTheBarIsRedrawnInPlace) {
    std::FILE* f = std::tmpfile();
    {
        VTTerminalProgress p(f, true);
        p.begin("Exporting Wave File...");
        p.setLines("Exporting to:", "out.wav");
        p.setProgress(1.0f);
        p.end();
    }
    const std::string s = contents(f);
    EXPECT_NE(s.find("\r\033[K" + VTTerminalProgress::barText(1.0f) + " Exporting to: out.wav"),
              std::string::npos);
    EXPECT_EQ(s.back(), '\n');
    std::fclose(f);
}

// One file is reused across the loop, and each pass checks that stopSignal() is back to 0 and that
// a new object starts uncancelled. Raising the signal does not end the process while the object is
// alive.
TEST(TerminalProgress, InterruptTerminateAndHangUpAskTheExportToStop) {
    std::FILE* f = std::tmpfile();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        {
            VTTerminalProgress p(f, false);
            EXPECT_FALSE(p.cancelRequested());
            EXPECT_EQ(VTTerminalProgress::stopSignal(), 0);
            std::raise(signal);
            EXPECT_TRUE(p.cancelRequested());
            EXPECT_EQ(VTTerminalProgress::stopSignal(), signal);
        }
        VTTerminalProgress fresh(f, false);
        EXPECT_FALSE(fresh.cancelRequested());
    }
    std::fclose(f);
}

// Started under nohup, a render goes on when the terminal closes.
TEST(TerminalProgress, AnIgnoredHangUpStaysIgnored) {
    std::FILE* f = std::tmpfile();
    // SIG_IGN is installed before construction, so raising SIGHUP must neither cancel nor be
    // handled. The final std::signal call restores the previous disposition and checks that
    // SIG_IGN was still in place after destruction.
    auto previous = std::signal(SIGHUP, SIG_IGN);
    {
        VTTerminalProgress p(f, false);
        std::raise(SIGHUP);
        EXPECT_FALSE(p.cancelRequested());
    }
    EXPECT_EQ(std::signal(SIGHUP, previous), SIG_IGN);
    std::fclose(f);
}

}  // namespace
