// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/VTAddContraptionDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"

namespace {
// The role under which each list item stores its maker index. Shown and Choose read the index back
// from here, because sorting makes row numbers differ from maker indices.
constexpr int kMakerRole = Qt::UserRole;
}

VTAddContraptionDialog::VTAddContraptionDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Add Contraption");
    search_ = new QLineEdit(this);
    search_->setPlaceholderText("Search by name, category or description");
    search_->setClearButtonEnabled(true);
    list_ = new QListWidget(this);
    list_->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(list_);
    resize(440, 360);
    // Lets eventFilter see the field's key presses before the field does.
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this] { Filter(); });
    // Activation (a double click, for example) goes through Choose. Choose acts on the current
    // item and refuses disabled ones.
    connect(list_, &QListWidget::itemActivated, this, [this] { Choose(); });
}

// Rebuilds kinds_ and available_ side by side, so entry i of each belongs to maker index i. An
// empty `available` function counts every kind as makeable.
void VTAddContraptionDialog::Reload(const std::function<bool(int)>& available) {
    kinds_.clear();
    available_.clear();
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    for (int i = 0; i < factory.makerCount(); ++i) {
        const VTContraptionMaker& maker = factory.maker(i);
        kinds_.push_back({i, QString::fromStdString(maker.displayName()),
                          QString::fromStdString(maker.category()),
                          QString::fromStdString(maker.description())});
        available_.push_back(!available || available(i));
    }
    Filter();
}

// The explicit Filter call does not depend on textChanged having fired. open() returns at once and
// leaves the dialog showing.
void VTAddContraptionDialog::Start(const QString& search) {
    search_->setText(search);
    Filter();
    open();
    search_->setFocus();
    // Puts the cursor after the given characters without selecting them, so further typing extends
    // the search.
    search_->end(false);
}

// The search is split on spaces, and each word must occur, ignoring case, in name, category and
// description joined by spaces. An empty search has no words, so every kind matches. "osc lfo"
// matches only kinds that contain both.
bool VTAddContraptionDialog::Matches(const Kind& kind, const QString& search) {
    const QString all = kind.name + ' ' + kind.category + ' ' + kind.description;
    const QStringList words = search.split(' ', Qt::SkipEmptyParts);
    return std::all_of(words.begin(), words.end(),
                       [&](const QString& w) { return all.contains(w, Qt::CaseInsensitive); });
}

void VTAddContraptionDialog::Filter() {
    const QString search = search_->text().trimmed();
    // Only the first word affects ranking; every word affects matching.
    const QString first = search.section(' ', 0, 0, QString::SectionSkipEmpty);
    // Rank 0 when the name starts with the first word (or the search is empty), 1 when the name
    // contains it elsewhere, and 2 when the match came only from the category or description.
    auto rank = [&](const Kind& k) {
        if (first.isEmpty()) return 0;
        if (k.name.startsWith(first, Qt::CaseInsensitive)) return 0;
        return k.name.contains(first, Qt::CaseInsensitive) ? 1 : 2;
    };
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (Matches(kinds_[i], search)) shown.push_back(i);
    // stable_sort keeps factory order within each rank.
    std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
        return rank(kinds_[a]) < rank(kinds_[b]);
    });
    list_->clear();
    for (std::size_t i : shown) {
        const Kind& k = kinds_[i];
        QString line = k.name;
        if (!k.category.isEmpty()) line += "  (" + k.category + ")";
        if (!k.description.isEmpty()) line += " \u2014 " + k.description;
        auto* item = new QListWidgetItem(line, list_);
        item->setData(kMakerRole, k.makerIndex);
        item->setToolTip(k.description);
        // Kinds that cannot be made now stay listed, but as disabled items.
        if (!available_[i]) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // Selects the first enabled row. When every row is disabled or none match, the list has no
    // current row.
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->flags() & Qt::ItemIsEnabled) {
            list_->setCurrentRow(row);
            break;
        }
    }
}

std::vector<int> VTAddContraptionDialog::Shown() const {
    std::vector<int> out;
    for (int row = 0; row < list_->count(); ++row)
        out.push_back(list_->item(row)->data(kMakerRole).toInt());
    return out;
}

void VTAddContraptionDialog::Choose() {
    QListWidgetItem* item = list_->currentItem();
    // Nothing happens without a current item or when it is disabled.
    if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
    const int maker = item->data(kMakerRole).toInt();
    // accept() runs before OnChosen, so the callback sees the dialog already closed.
    accept();
    if (OnChosen) OnChosen(maker);
}

bool VTAddContraptionDialog::eventFilter(QObject* watched, QEvent* e) {
    // Return and Enter choose, and the navigation keys are forwarded to the list. Returning true
    // keeps the field from handling those keys as well.
    if (watched == search_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                Choose();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // The list moves its selection while the typing goes on in the field.
                QApplication::sendEvent(list_, e);
                return true;
            default:
                break;
        }
    }
    // All other keys, and events for other objects, go on as usual, so typing still reaches the
    // field.
    return QDialog::eventFilter(watched, e);
}
