// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "params/SGSignalProcessor.h"

// Processors for the tests of note connections. All of them are self-contained, so that a pool
// may run them on any thread: only the connections order them.
namespace vantrel::test {

// One note outlet: in each block, a note-on at every frame of `frames` (note numbers counting
// up from `firstNote` across blocks), so a block run twice or out of order shows.
class NoteSource : public SGSignalProcessor {
public:
    explicit NoteSource(std::vector<int> frames = {0, 100}, int firstNote = 60, int channel = 0)
        : SGSignalProcessor(0, 0, 0, 1), frames_(std::move(frames)), note_(firstNote),
          channel_(channel) {}
    bool isSelfContained() const override { return true; }
    void process() override {
        for (int f : frames_)
            noteOutletEvents(0).add(f, std::uint8_t(0x90 | channel_), std::uint8_t(note_++), 100);
    }

private:
    std::vector<int> frames_;
    int note_;
    int channel_;
};

// One note inlet, one note outlet: hands every event on at its frame, `shift` semitones up.
class NoteShift : public SGSignalProcessor {
public:
    explicit NoteShift(int shift = 12) : SGSignalProcessor(0, 0, 1, 1), shift_(shift) {}
    bool isSelfContained() const override { return true; }
    void process() override {
        for (const SGNoteEvent& e : noteInletEvents(0))
            noteOutletEvents(0).add(e.frame, e.bytes[0], std::uint8_t(e.bytes[1] + shift_),
                                    e.bytes[2]);
    }

private:
    int shift_;
};

// The end of a note chain, like an instrument without an outlet: keeps the events of its last
// block in storage made beforehand, and counts its blocks.
class NoteRecorder : public SGSignalProcessor {
public:
    NoteRecorder() : SGSignalProcessor(0, 0, 1, 0) {}
    bool isSelfContained() const override { return true; }
    void process() override {
        ++blocks;
        count = 0;
        for (const SGNoteEvent& e : noteInletEvents(0)) events[std::size_t(count++)] = e;
    }
    std::vector<SGNoteEvent> received() const {
        return {events.begin(), events.begin() + count};
    }

    std::array<SGNoteEvent, SGNoteBlock::kCapacity> events{};
    int count = 0;
    int blocks = 0;
};

// (frame, status, first data byte) of each event a recorder took in its last block, for
// comparing whole blocks at once.
using SeenNotes = std::vector<std::tuple<int, int, int>>;

inline SeenNotes seen(const NoteRecorder& r) {
    SeenNotes out;
    for (const SGNoteEvent& e : r.received()) out.emplace_back(e.frame, e.bytes[0], e.bytes[1]);
    return out;
}

// One note outlet playing a score: each event at its block (counted from the first process)
// and frame, so a test plays notes at the frames it chooses and nothing more.
class NoteScore : public SGSignalProcessor {
public:
    struct Note {
        int block;
        int frame;
        std::uint8_t status, data1, data2;
    };

    NoteScore() : SGSignalProcessor(0, 0, 0, 1) {}
    bool isSelfContained() const override { return true; }
    // Before the blocks the events belong to; not while a block runs.
    void add(int block, int frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        notes_.push_back({block, frame, status, data1, data2});
    }
    void process() override {
        for (const Note& n : notes_)
            if (n.block == block_) noteOutletEvents(0).add(n.frame, n.status, n.data1, n.data2);
        ++block_;
    }
    int block() const { return block_; }

private:
    std::vector<Note> notes_;
    int block_ = 0;
};

}  // namespace vantrel::test
