// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

// "Add Contraption...": a search field over every kind the factory knows, plug-ins included.
// Each word typed must occur in the kind's name, its category or its one-line description;
// kinds whose name starts with the search come first. Return (or a double click) chooses the
// selected kind; the arrow keys move the selection while the field keeps the focus. Kinds that
// cannot be made now (a device output already in the patch) are listed but not chosen.
class VTAddContraptionDialog : public QDialog {
public:
    struct Kind {
        int makerIndex = -1;
        QString name;
        QString category;
        QString description;
    };

    explicit VTAddContraptionDialog(QWidget* parent = nullptr);

    // Every registered kind, with whether it may be made now.
    void Reload(const std::function<bool(int makerIndex)>& available);
    // Opens with the search given (the characters typed on the patcher) and the first match
    // selected.
    void Start(const QString& search);

    QLineEdit& Search() const { return *search_; }
    QListWidget& List() const { return *list_; }
    // The maker indices listed now, in the order shown.
    std::vector<int> Shown() const;

    static bool Matches(const Kind& kind, const QString& search);

    // The kind chosen; the dialog has closed by then.
    std::function<void(int makerIndex)> OnChosen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Filter();
    void Choose();

    QLineEdit* search_;
    QListWidget* list_;
    std::vector<Kind> kinds_;
    std::vector<bool> available_;
};
