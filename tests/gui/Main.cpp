// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiFixture.h"

namespace {
// Registered during static initialisation; gtest takes ownership and sets it up before any test
// runs.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new vantrel::test::QtTestEnvironment(registerAllMakers));
}
