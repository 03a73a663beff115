// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The soft brick tile the properties pane shows behind the editor windows.
QImage KDQtBrickTile();
