// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorFixture.h"

namespace {
// Registers the Qt test environment, built with registerAllMakers, for every test here.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new vantrel::test::QtTestEnvironment(registerAllMakers));
}
