// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/QtTestEnvironment.h"
#include "makers/VTMakerTable.h"

namespace {
// Registers the Qt environment, given registerAllMakers, before any test runs.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new vantrel::test::QtTestEnvironment(registerAllMakers));
}
