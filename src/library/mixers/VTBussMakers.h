// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "contraptions/VTContraptionMakerTemplate.h"
#include "library/mixers/VTMonoBuss.h"
#include "library/mixers/VTStereoBuss.h"

// The bus makers build their processor with the inlet count of their name; busses have no
// editor. "M<N>Buss" in "Busses" with help topic 1018, "S<N>Buss" with 1019.
template <int N>
class VTMonoBussMaker : public VTContraptionMakerTemplate<VTMonoBuss, N> {
public:
    // The second template argument N is handed to the maker template along with the name, so N = 4
    // gives "M4Buss" with four inlets.
    VTMonoBussMaker()
        : VTContraptionMakerTemplate<VTMonoBuss, N>("M" + std::to_string(N) + "Buss", "Busses",
                                                    1018, VTContraptionMaker::Naming::Numbered,
                                                    VTContraptionMaker::Editor::None) {
        // Inlets get numbered "Ch" names and the single outlet is "Out"; the text counts the
        // inlets with the same N as the name.
        this->describe("Sums " + std::to_string(N) + " mono signals into one, without gains",
                       VTPortNames::numbered("Ch"), VTPortNames::list({"Out"}));
    }
};

// The stereo counterpart of the mono maker: the same numbered naming and no editor, but help topic
// 1019 and a two-outlet layout.
template <int N>
class VTStereoBussMaker : public VTContraptionMakerTemplate<VTStereoBuss, N> {
public:
    // N = 2 gives "S2Buss"; N also goes to the maker template, as for the mono busses.
    VTStereoBussMaker()
        : VTContraptionMakerTemplate<VTStereoBuss, N>("S" + std::to_string(N) + "Buss", "Busses",
                                                      1019, VTContraptionMaker::Naming::Numbered,
                                                      VTContraptionMaker::Editor::None) {
        // Inlets take the names from stereoChannels() rather than numbered names, and the outlets
        // are a left and right pair named "Out".
        this->describe("Sums " + std::to_string(N) + " stereo pairs into one, without gains",
                       VTPortNames::stereoChannels(), VTPortNames::leftRight("Out"));
    }
};

using TMonoBuss_2_Maker = VTMonoBussMaker<2>;
using TMonoBuss_3_Maker = VTMonoBussMaker<3>;
using TMonoBuss_4_Maker = VTMonoBussMaker<4>;
using TMonoBuss_6_Maker = VTMonoBussMaker<6>;
using TMonoBuss_8_Maker = VTMonoBussMaker<8>;
using TMonoBuss_12_Maker = VTMonoBussMaker<12>;
using TStereoBuss_2_Maker = VTStereoBussMaker<2>;
using TStereoBuss_3_Maker = VTStereoBussMaker<3>;
using TStereoBuss_4_Maker = VTStereoBussMaker<4>;
using TStereoBuss_6_Maker = VTStereoBussMaker<6>;
using TStereoBuss_8_Maker = VTStereoBussMaker<8>;
using TStereoBuss_12_Maker = VTStereoBussMaker<12>;
