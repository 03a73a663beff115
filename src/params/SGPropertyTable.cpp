// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/SGPropertyTable.h"

#include "params/SGBraceList.h"

// Each value is parsed by the property at its own index. An index beyond the table reaches
// SGNullProperty, which absorbs the value.
void SGPropertyTable::read(std::istream& in) {
    SGBraceList::read(in, count(), [this](int k, std::istream& s) { property(k).read(s); });
}

void SGPropertyTable::write(std::ostream& out) {
    SGBraceList::write(out, count(), [this](int k, std::ostream& s) { property(k).write(s); });
}
