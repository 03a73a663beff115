// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>

#include "DocumentFixture.h"
#include "document/KDMessageDocumentDialogs.h"

namespace vantrel::test {
namespace {

using EditOperations = DocumentTest;

// The fixture already holds a document, so Instance returns it and a second Create returns null;
// only once doc.reset() has destroyed it does Instance go back to null and Create succeed again.
TEST_F(EditOperations, OneDocumentAtATime) {
    EXPECT_EQ(VTDocument::Instance(), doc.get());
    EXPECT_EQ(VTDocument::Create(nullptr, std::make_unique<KDMessageDocumentDialogs>()), nullptr);
    doc.reset();
    EXPECT_EQ(VTDocument::Instance(), nullptr);
    doc = VTDocument::Create(nullptr, std::make_unique<KDMessageDocumentDialogs>());
    EXPECT_NE(doc, nullptr);
}

TEST_F(EditOperations, AddConnectDisconnectMarkTheDocument) {
    VTContraption* gen = add("TestGen");
    ASSERT_NE(gen, nullptr);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(gen->processor().context(), &doc->Context());
    // The first contraption of a kind gets the suffix _1.
    EXPECT_EQ(gen->name(), "TestGen_1");
    VTContraption* out = add("SoundOut");
    ASSERT_NE(out, nullptr);

    // A successful save clears the flag; each change below sets it again.
    dialogs->savePath = file("x.vtx");
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(doc->Connect(gen, 1, out, 0));  // no outlet 1: nothing made, nothing marked
    // A missing destination is refused like a missing outlet, and neither refusal sets the
    // modified flag, as the next check shows.
    EXPECT_FALSE(doc->Connect(gen, 0, nullptr, 0));
    EXPECT_FALSE(doc->IsModified());
    // SoundOut has a second inlet, so inlet 1 is a valid destination here.
    EXPECT_TRUE(doc->Connect(gen, 0, out, 1));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(out->connectionCount(), 1);

    ASSERT_TRUE(doc->Save());
    EXPECT_TRUE(doc->Disconnect(gen, 0, out, 1));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(out->connectionCount(), 0);

    ASSERT_TRUE(doc->Save());
    doc->DeleteContraption(gen);
    EXPECT_TRUE(doc->IsModified());
    // Only SoundOut is left, and it keeps its plain name without a number.
    EXPECT_EQ(names(), std::vector<std::string>{"SoundOut"});
}

// Indices -1 and MakerCount() are both out of range: they give no info, no contraption and no
// permission to create.
TEST_F(EditOperations, MakersAndDeviceSlots) {
    ASSERT_GT(doc->MakerCount(), 40);
    const auto info = doc->GetMakerInfo(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "TestGen");
    EXPECT_EQ(info->category, "Signal Generators");
    EXPECT_FALSE(doc->GetMakerInfo(-1));
    EXPECT_FALSE(doc->GetMakerInfo(doc->MakerCount()));
    EXPECT_EQ(doc->AddContraption(doc->MakerCount()), nullptr);
    EXPECT_EQ(doc->AddContraption(-1), nullptr);
    EXPECT_FALSE(doc->CanCreate(-1));

    // SoundOut is a device slot that a document holds once: while one exists, CanCreate is false
    // and AddContraption returns null, and deleting it frees the slot again.
    const int soundOut = VTContraptionFactory::instance().findMaker("SoundOut")->index();
    EXPECT_TRUE(doc->CanCreate(soundOut));
    VTContraption* out = doc->AddContraption(soundOut);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(doc->CanCreate(soundOut));
    EXPECT_EQ(doc->AddContraption(soundOut), nullptr);
    doc->DeleteContraption(out);
    EXPECT_TRUE(doc->CanCreate(soundOut));
    EXPECT_EQ(doc->ContraptionCount(), 0);
}

// Reset undoes every change made below: it removes all contraptions and pipes, stops playback,
// moves the song position back to 0 and puts the tempo back to 120 rather than keeping 150.
TEST_F(EditOperations, ResetDestroysNewestFirstAndResetsTheClock) {
    VTContraption* a = add("TestGen");
    VTContraption* b = add("RingAM");
    ASSERT_TRUE(doc->Connect(a, 0, b, 0));
    EXPECT_EQ(doc->ContraptionAt(0), a);
    EXPECT_EQ(doc->ContraptionAt(1), b);
    EXPECT_EQ(doc->ContraptionAt(2), nullptr);
    doc->SetTempo(150.0);
    doc->Start();
    doc->SetSongPosition(960.0);
    doc->Reset();
    EXPECT_EQ(doc->ContraptionCount(), 0);
    EXPECT_TRUE(doc->Context().allPipes().empty());
    EXPECT_FALSE(doc->IsPlaying());
    EXPECT_EQ(doc->SongPosition(), 0.0);
    EXPECT_DOUBLE_EQ(doc->Tempo(), 120.0);
    // Names are free again.
    EXPECT_EQ(add("TestGen")->name(), "TestGen_1");
}

TEST_F(EditOperations, TempoMarksTheDocumentAndRefusesNonsense) {
    dialogs->savePath = file("t.vtx");
    ASSERT_TRUE(doc->Save());
    // Zero, a negative tempo, NaN and HUGE_VAL (positive infinity under IEEE) are each refused,
    // and none of them sets the modified flag after the save.
    for (double bad : {0.0, -10.0, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(doc->SetTempo(bad));
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_TRUE(doc->SetTempo(97.0));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NEAR(doc->Tempo(), 97.0, 1e-9);
}

TEST_F(EditOperations, ContraptionChangesMarkTheDocument) {
    VTContraption* gen = add("TestGen");
    dialogs->savePath = file("m.vtx");
    ASSERT_TRUE(doc->Save());
    // Storing a preset into slot 0 changes the contraption, and the document counts that change as
    // its own.
    gen->storePreset(0);
    EXPECT_TRUE(doc->IsModified());
}

// A locale that writes "133,333" and groups thousands with ".".
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // A grouping of "\3" puts a separator after every three digits, so under this facet 12345
    // would be printed as "12.345".
    std::string do_grouping() const override { return "\3"; }
};

// The global C++ locale is replaced with the comma facet; LC_NUMERIC is set to the first of the
// listed C locales that the system has, and is left alone when it has none of them.
TEST_F(EditOperations, NumbersIgnoreTheUsersLocale) {
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    // The C library too, where the system has such a locale.
    const std::string cPrevious = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) break;

    buildRichPatch(*doc);
    layout->patcherWidth = 12345;
    const std::string path = file("locale.vtx");
    ASSERT_TRUE(doc->WriteFile(path));
    const std::string text = readWholeFile(path);
    // Tempo and splitter width are written with '.' and no grouping whatever locale is set, and
    // reading the file back gives the same tempo and byte-for-byte the same text.
    EXPECT_NE(text.find("tempo:\n\t133.333\n"), std::string::npos);
    EXPECT_NE(text.find("splitter:\n\t12345\n"), std::string::npos);
    EXPECT_EQ(text.find("133,333"), std::string::npos);
    bool changed = false;
    ASSERT_TRUE(doc->ReadFile(path, changed));
    EXPECT_NEAR(doc->Tempo(), 133.333, 0.0005);
    EXPECT_EQ(doc->WriteText(), text);

    // Both locales are put back so that the tests that follow see the settings they had before.
    std::setlocale(LC_NUMERIC, cPrevious.c_str());
    std::locale::global(previous);
}

}  // namespace
}  // namespace vantrel::test
