// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class SGPropertyTable;
class SGSignalProcessor;
class VTContraption;
class VTDocument;

// What the fuzz targets share. The program is prepared once, as the headless render prepares
// it: every kind registered, the MIDI controller factory installed, numbers read with ".",
// sound files found in fuzz/samples. Messages are dropped (a fuzzer makes millions of them) and
// questions answered as the command line answers them. Audio is never opened.
//
// A finding ends the run through fail(), which names it; libFuzzer keeps the input.
namespace VTFuzzHarness {

void prepareProgram();
// The one document (the program allows one at a time), with a pane layout to read into.
VTDocument& document();

// A file of the run's private scratch folder, removed when the run ends.
std::string scratchFile(const std::string& name);
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
// Reads the bytes as a document file, as File Open does; the reader's result.
bool readDocument(const std::uint8_t* data, std::size_t size);

// The input as "head<TAB>rest": the part before the first tab, and the part after it (all of
// the input, and an empty head, when there is no tab).
std::pair<std::string_view, std::string_view> splitHead(const std::uint8_t* data, std::size_t size);
// A contraption of the named kind in the document; an unknown name still picks a kind (by a
// hash of the name), so that mutations of the name keep reaching the readers. None only when
// the kind refuses (a device slot in use).
VTContraption* addContraption(std::string_view makerName);

// The name of the first real-valued parameter (double or range) that is not finite, or empty.
std::string nonFiniteProperty(SGPropertyTable& table);
// The first outlet of the processor holding a sample that is not finite, or -1.
int nonFiniteOutlet(const SGSignalProcessor& processor);

[[noreturn]] void fail(const std::string& what);

}  // namespace VTFuzzHarness
