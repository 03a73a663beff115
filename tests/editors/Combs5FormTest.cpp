// SPDX-License-Identifier: GPL-3.0-or-later
// The five combs' editor: per comb a frequency slider with a field and the nearest note, the
// reverberation time and the gain; and the input gain.
#include <QLabel>
#include <QLineEdit>

#include "EditorFixture.h"
#include "editors/TPianoNotes.h"
#include "editors/filters/TCombs5Form.h"
#include "platform/VTMessageBox.h"

namespace vantrel::test {
namespace {

struct RecordingBox : VTMessageBox {
    RecordingBox() { setCurrent(this); }
    ~RecordingBox() override { setCurrent(nullptr); }
    VTMessageAnswer ask(const std::string& text, const std::string&, VTMessageButtons,
                        VTMessageIcon) override {
        texts.push_back(text);
        return VTMessageAnswer::Ok;
    }
    std::vector<std::string> texts;
};

TEST(Combs5Texts, FrequenciesShowTwoDecimalsAndTheirNearestNote) {
    EXPECT_EQ(TCombs5Form::twoDecimals(440), "440.00");
    // 65.40639 shows as 65.40 and not 65.41, so twoDecimals drops the digits after the second
    // decimal. Whole numbers are padded ("440.00"), while 100.5 keeps its single decimal.
    EXPECT_EQ(TCombs5Form::twoDecimals(65.40639), "65.40") << "cut, not rounded";
    EXPECT_EQ(TCombs5Form::twoDecimals(100.5), "100.5") << "general text cut after two digits";
    // Note 69 is 440 Hz and notes are a semitone apart, so 65.41 Hz, three octaves down, is 69 -
    // 36 = 33 below, giving 36. 452 Hz is about 0.47 semitone above 440 and stays 69; 460 Hz is
    // about 0.77 semitone above and rounds to 70.
    EXPECT_EQ(TCombs5Form::nearestNote(440.0), 69);
    EXPECT_EQ(TCombs5Form::nearestNote(65.41), 36);
    EXPECT_EQ(TCombs5Form::nearestNote(452.0), 69) << "less than a quarter tone sharp";
    EXPECT_EQ(TCombs5Form::nearestNote(460.0), 70);
    EXPECT_NEAR(TCombs5Form::noteFrequency(69), 440.0, 0.01);
}

// Opens the "5Combs" editor before each test and leaves it in `form`.
class Combs5Editor : public KindFormTest {
protected:
    void SetUp() override {
        KindFormTest::SetUp();
        form = &open<TCombs5Form>("5Combs");
    }
    void TearDown() override {
        // The picker test installs a lambda that captures its locals by reference, so the picker
        // must be removed before those locals go away.
        TPianoNotes::setPicker(nullptr);
        KindFormTest::TearDown();
    }
    // Writes the text into comb n's field and then calls the change handler directly, as an edit
    // of the field would.
    void type(int n, const char* text) {
        form->FrequencyField(n).setText(text);
        form->FrequencyFieldChanged(n);
    }
    // Treats a widget as greyed when its colour for `role` differs from a default QPalette's.
    bool grey(QWidget& w, QPalette::ColorRole role) {
        return w.palette().color(role) != QPalette().color(role);
    }
    TCombs5Form* form = nullptr;
};

TEST_F(Combs5Editor, EveryCombsRowShowsItsParameters) {
    for (int n = 0; n < TCombs5Form::kCombs; ++n) {
        SCOPED_TRACE(n);
        const std::string k = std::to_string(n);
        EXPECT_DOUBLE_EQ(form->FrequencySlider(n).Min(), 16.0);
        EXPECT_DOUBLE_EQ(form->FrequencySlider(n).Max(), 2000.0);
        EXPECT_EQ(form->FrequencySlider(n).Scale(), scLogarithmic);
        EXPECT_DOUBLE_EQ(form->ReverbTimeSlider(n).Max(), 10.0);
        EXPECT_DOUBLE_EQ(form->GainSlider(n).Max(), 1.5);
        // 440 Hz is exactly note 69, shown as "a5" in the normal colour. 452 Hz rounds to the same
        // note, so the name stays but the colour changes to show the comb is off the note.
        setFromOutside(*form, "Frequency_" + k, 440.0);
        EXPECT_EQ(form->FrequencyField(n).text(), "440.00");
        EXPECT_EQ(form->NotePanel(n).text(), "a5");
        EXPECT_FALSE(grey(form->NotePanel(n), QPalette::WindowText)) << "in tune";
        setFromOutside(*form, "Frequency_" + k, 452.0);
        EXPECT_EQ(form->NotePanel(n).text(), "a5");
        EXPECT_TRUE(grey(form->NotePanel(n), QPalette::WindowText)) << "off the note";
        setFromOutside(*form, "Gain_" + k, 1.2);
        EXPECT_DOUBLE_EQ(form->GainSlider(n).Value(), 1.2);
    }
    setFromOutside(*form, "InputGain", 0.3);
    EXPECT_DOUBLE_EQ(form->MasterGainSlider().Value(), 0.3);
}

TEST_F(Combs5Editor, TypingAFrequencyTakesItOnlyWithinTheSlidersRange) {
    RecordingBox box;
    // Storing preset 0 first lets the test check that a typed frequency leaves the stored preset,
    // so currentPreset becomes -1.
    c->storePreset(0);
    type(2, "220");
    EXPECT_DOUBLE_EQ(valueOf("Frequency_2"), 220.0);
    EXPECT_NEAR(form->FrequencySlider(2).Value(), 220.0, 1e-9);
    EXPECT_EQ(form->NotePanel(2).text(), "a4");
    EXPECT_EQ(c->currentPreset(), -1);
    EXPECT_EQ(form->FrequencyField(2).text(), "220") << "what was typed stays";

    // 5000 is above the slider's 2000 maximum, so the value stays 220 and the field is greyed. An
    // empty field is also ignored, with no message.
    type(2, "5000");
    EXPECT_DOUBLE_EQ(valueOf("Frequency_2"), 220.0);
    EXPECT_TRUE(grey(form->FrequencyField(2), QPalette::Text));
    type(2, "");
    EXPECT_DOUBLE_EQ(valueOf("Frequency_2"), 220.0);
    EXPECT_TRUE(box.texts.empty());
    // Text that does not parse gives exactly one message naming what was typed, and the value
    // stays unchanged.
    type(2, "22x");
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "'22x' is not a valid floating point value");
    EXPECT_DOUBLE_EQ(valueOf("Frequency_2"), 220.0);
    // A value back within 16..2000 is taken and the grey colour is cleared.
    type(2, "110.5");
    EXPECT_DOUBLE_EQ(valueOf("Frequency_2"), 110.5);
    EXPECT_FALSE(grey(form->FrequencyField(2), QPalette::Text));
}

TEST_F(Combs5Editor, TheNotePanelOpensThePickerAndTunesTheComb) {
    std::vector<std::array<int, 3>> asked;
    int answer = 57;
    // The picker is asked for (bottom key, key count, current note) and returns a note, or -1 for
    // no choice.
    TPianoNotes::setPicker([&](int bottom, int keys, int current) {
        asked.push_back({bottom, keys, current});
        return answer;
    });
    setFromOutside(*form, "Frequency_4", 440.0);
    QWidget* panel = &form->NotePanel(4);
    Press(panel, {5, 5});
    Release(panel, {5, 5});
    ASSERT_EQ(asked.size(), 1u);
    // Answer 57 is 12 semitones below note 69, so the frequency halves from 440 to 220 Hz and is
    // shown as "a4".
    EXPECT_EQ(asked[0], (std::array<int, 3>{12, 84, 69})) << "84 keys from 12, the note shown";
    EXPECT_NEAR(valueOf("Frequency_4"), 220.0, 0.01);
    EXPECT_EQ(form->FrequencyField(4).text(), "220.00");
    EXPECT_EQ(form->NotePanel(4).text(), "a4");

    answer = -1;
    Press(panel, {5, 5});
    Release(panel, {5, 5});
    EXPECT_NEAR(valueOf("Frequency_4"), 220.0, 0.01) << "nothing chosen, nothing changes";
}

}  // namespace
}  // namespace vantrel::test
