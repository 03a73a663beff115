// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/settings/TDirectorySelectionForm.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QVBoxLayout>

TDirectorySelectionForm::TDirectorySelectionForm(QWidget* parent)
    : QDialog(parent),
      drives_(new QComboBox),
      directories_(new QListWidget),
      pathLabel_(new QLabel),
      ok_(new QPushButton("OK")),
      cancel_(new QPushButton("Cancel")) {
    setWindowTitle("Select A Directory...");
    // The path can be selected and copied with the mouse but not edited.
    pathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ok_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pathLabel_);
    layout->addWidget(directories_, 1);
    layout->addWidget(drives_);
    layout->addLayout(buttons);
    resize(360, 320);

    // Filled before the connections are made, so adding the roots triggers no jump.
    FillDrives();
    // activated fires on every user pick, even of the current entry, so picking a root always goes
    // there.
    connect(drives_, &QComboBox::activated, this,
            [this](int i) { SetPath(drives_->itemText(i)); });
    connect(directories_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Enter(item->text()); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Each new form starts in the home directory.
    SetPath(QDir::homePath());
}

void TDirectorySelectionForm::FillDrives() {
    // "/" and home come first; a volume whose root is already listed is skipped, so no root
    // appears twice.
    QStringList roots{"/", QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    const QSignalBlocker block(drives_);
    drives_->addItems(roots);
}

void TDirectorySelectionForm::SetPath(const QString& path) {
    const QDir dir(path);
    // An empty or missing path leaves path_, the label and the listing untouched.
    if (path.isEmpty() || !dir.exists()) return;
    // cleanPath folds ".." away, so entering ".." from /a/b gives /a.
    path_ = QDir::cleanPath(dir.absolutePath());
    pathLabel_->setText(path_);
    directories_->clear();
    // At the root there is nowhere to go up, so ".." is left out.
    if (!dir.isRoot()) directories_->addItem("..");
    // Only subdirectories, sorted by name; without QDir::Hidden, hidden ones are not listed.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    directories_->addItems(names);
}

void TDirectorySelectionForm::Enter(const QString& name) {
    // The name is joined to the current path, so ".." goes up through SetPath's cleanPath.
    SetPath(QDir(path_).filePath(name));
}
