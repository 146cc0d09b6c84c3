#pragma once

#include <QDialog>

// The About box: the logo, the product's name and version, a rights notice, a
// licence line whose link opens the terms of use, and a contact link.
class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    // The licence line's link; any other href of that line opens nothing.
    static constexpr char kTermsHref[] = "#terms";
    static constexpr char kContactUrl[] = "https://vandrel.example.org/contact";
    // The object names of its labels.
    static constexpr char kProductName[] = "ctl1000";
    static constexpr char kVersionName[] = "ctl1001";
    static constexpr char kRightsName[] = "ctl1002";
    static constexpr char kLicenceName[] = "ctl1003";
    static constexpr char kContactName[] = "ctl1004";

    explicit CAboutDialog(QWidget* parent);

private:
    void OnLicenceLink(const QString& href);
    void OnContactLink(const QString& href);
};
