/*
 * Builds the terms page from fixed English sections and three stored values: the organisation's
 * name, e-mail address and business address. The constructor sets up a page bar and a scroll area
 * and calls rebuild(), and each change signal of AppCubit calls it again. rebuild() composes a new
 * page, puts it in place of the old one and restores the scroll position. The fixed sections are
 * made once and kept in sections_, while the introduction, section 21 and the footer are written
 * anew each time.
 */
#include "modules/reports/refund_policy_screen.h"

#include "core/clock.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/settings/account_parts.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Gives the sections in the order of display. The number is part of the heading's text, so
// inserting a section means renumbering the later ones by hand, along with the "21." that
// rebuild() writes. With 4.1 there are 21 entries for the numbers 1 to 20: index 3 is section 4,
// index 4 is 4.1, and from index 5 on index and number agree.
QList<QMap<QString, QString>> builtInSections()
{
    // rebuild() looks up these same two keys; a key spelt differently would read as an empty text
    // there and raise no error.
    const auto section = [](const char* header, const char* body) {
        return QMap<QString, QString>{{QStringLiteral("header"), QString::fromUtf8(header)},
                                      {QStringLiteral("body"), QString::fromUtf8(body)}};
    };
    return {
        section("1. Introduction",
                "These terms and conditions apply to this website and to every transaction made through it. Other "
                "contracts for particular products or services may also bind you; where such a contract conflicts with "
                "these terms, that contract prevails."),
        section("2. Binding",
                "By registering with, accessing or otherwise using this website you agree to be bound by these terms "
                "and conditions."),
        section("3. Electronic communication",
                "By using this website or communicating with us by electronic means you agree to communicate with us "
                "electronically, and you accept that such communication satisfies any legal requirement that it be in "
                "writing."),
        section("4. Intellectual property",
                "We or our licensors own all rights in this website and in every resource it provides, including its "
                "texts, images, software and designs."),
        section("4.1 All rights reserved",
                "No licence is granted to you by these terms. You may not copy, alter, redistribute or sell any resource "
                "of this website without our written permission, except where mandatory law allows it."),
        section("5. Newsletter", "You may forward our newsletter by electronic means to people who may be interested in it."),
        section("6. Third-party property",
                "This website may link to websites of other parties. We do not monitor them; their own terms apply to "
                "them, and we are not responsible for their content or for any data you disclose to third parties."),
        section("7. Responsible use",
                "You agree to use this website only for its intended purposes and within the law. You may not spread "
                "malicious software, use data gathered here for direct marketing, collect data from it by automated "
                "means, or do anything that harms the website or its users."),
        section("8. Idea submission",
                "Please do not submit ideas, inventions or creative works to us unless we have first agreed to receive "
                "them in writing. Anything you submit nevertheless is licensed to us worldwide, royalty-free and for any "
                "use."),
        section("9. Termination of use",
                "We may modify, suspend or discontinue your access to this website at any time, without notice, "
                "liability or compensation. You may not get around any restriction of access that we apply."),
        section("10. Warranties and liability",
                "Nothing in these terms limits a warranty that the law implies and that cannot be limited. Otherwise, "
                "this website and its content are provided \"as is\" and \"as available\" and may contain errors. We give "
                "no warranty that the website is available, accurate or complete. We make no warranty that:\n"
                "    • the website or its content will meet your requirements;\n"
                "    • the website will be available without interruption, securely and without errors."),
        section("11. Privacy",
                "When you register you must give accurate and complete information. Our privacy statement and our "
                "cookie policy apply to the data you give us."),
        section("12. Export restrictions / Legal compliance",
                "Access to this website from places where its content is illegal is prohibited. When you use it you "
                "must comply with the export laws of Canada."),
        section("13. Assignment",
                "You may not assign or transfer your rights or obligations under these terms without our written "
                "consent."),
        section("14. Breaches of these Terms and conditions",
                "If you breach these terms we may suspend your access to the website, block your requests and take "
                "legal action against you."),
        section("15. Indemnification",
                "You agree to indemnify us against every claim, loss and cost that arises from your violation of these "
                "terms."),
        section("16. Waiver",
                "If we do not enforce a provision of these terms, that is no waiver of it or of our right to enforce it "
                "later."),
        section("17. Language",
                "These terms are written and interpreted in English only, and all correspondence about them is in "
                "English."),
        section("18. Entire agreement",
                "These terms, together with our privacy statement and cookie policy, are the entire agreement between "
                "you and Tolvane Assist about the use of this website."),
        section("19. Updating of these Terms and conditions",
                "We may update these terms and will tell you in writing when we do. If you keep using the website after "
                "an update, you accept the updated terms. Earlier versions are available on request."),
        section("20. Choice of Law and Jurisdiction",
                "These terms are governed by the laws of Canada, and its courts have jurisdiction over any dispute. If a "
                "provision is found invalid, it is modified or removed as far as needed, and the other provisions stay "
                "in force."),
    };
}

// Returns a label without a parent, which the caller has to add to a layout. The plain format
// matters for the stored values: a name holding "<b>" is shown with its signs and not read as
// markup, and "\n" still breaks the line.
QLabel* text(const QString& value, int pixelSize, int weight, const char* role)
{
    auto* label = ui::plainLabel(value);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(styles::dmSansFont(pixelSize, weight));
    ui::setRole(label, role);
    account::alignToStart(label);
    return label;
}

// The margins of 8 above and below and the line of 1 make up the fixed height of 17, so these
// numbers have to change together. indent is taken from both sides: in a page 400 wide, 120 leaves
// a rule of 160 and 16 one of 368.
QWidget* divider(const char* role, int indent)
{
    auto* box = new QWidget;
    box->setFixedHeight(17);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(indent, 8, indent, 8);
    auto* line = new QWidget(box);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(line, role);
    layout->addWidget(line);
    return box;
}

} // namespace

RefundPolicyScreen::RefundPolicyScreen(QWidget* parent)
    : QWidget(parent)
    , sections_(builtInSections())
{
    auto* column = account::setUpPage(this, QStringLiteral("RefundPolicyScreen"));
    column->addWidget(new account::PageBar(account::icons::policy, QStringLiteral("Policy"), this));
    // Has to exist before the first rebuild(), which reads its scroll bar and hands it the page.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("policyScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);

    // Each change of the state holder rebuilds the page, whether or not the three stored values
    // differ. The connection ends with this widget, which is its receiver.
    connect(AppCubit::get(this), &AppCubit::changed, this, &RefundPolicyScreen::rebuild);
    rebuild();
}

RefundPolicyScreen::~RefundPolicyScreen() = default;

// The fallback covers a missing name, not an empty one: an empty text goes in as it is and leaves
// nothing between "of " and " .".
QString RefundPolicyScreen::getParagraphHeader(const std::optional<QString>& organizationName)
{
    return QStringLiteral("Read the terms and conditions of ") + organizationName.value_or(QStringLiteral("TOLVANE")) +
        QStringLiteral(" . Understand the guidelines, policies, and legal agreements that govern the use of our "
                       "website and our services in Canada. Your trust and compliance are important to us.");
}

// Gives two lines: the owner, then the sentence ending in the e-mail and business addresses,
// parted by one space. Each value falls back by itself, so with a name but neither of the others
// the second line ends in "N/A N/A".
QString RefundPolicyScreen::getSection21(const std::optional<QString>& organizationName, const std::optional<QString>& email,
                                         const std::optional<QString>& businessAddress)
{
    const QString na = QStringLiteral("N/A");
    return QStringLiteral("This website is owned and operated by ") + organizationName.value_or(na) + u'\n' +
        QStringLiteral("You may contact us regarding these Terms and Conditions by writing or emailing us at the "
                       "following address: ") +
        email.value_or(na) + u' ' + businessAddress.value_or(na);
}

// The row has no parent until the caller adds it to a layout. It uses nothing but its arguments,
// so the fixed sections and the contact section are made alike.
QWidget* RefundPolicyScreen::getSection(const QString& header, const QString& body)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("policySection"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    auto* title = text(header, 16, 900, "policy-heading");
    title->setObjectName(QStringLiteral("sectionHeader"));
    column->addWidget(title);
    auto* content = text(body, 14, 600, "policy-text");
    content->setObjectName(QStringLiteral("sectionBody"));
    column->addWidget(content);
    return row;
}

void RefundPolicyScreen::rebuild()
{
    // Read at each call and not kept in members, so that a value stored since the last call shows
    // up.
    const auto name = CacheHelper::getString(QStringLiteral("organizationName"));
    const auto email = CacheHelper::getString(QStringLiteral("organizationEmailAddress"));
    const auto address = CacheHelper::getString(QStringLiteral("organizationBusinessAddress"));

    auto* page = new QWidget;
    auto* column = ui::layOut<QVBoxLayout>(page, QStringLiteral("policyPage"), "policy-page", {0, 16, 0, 0}, 0);

    auto* title = text(QStringLiteral("Terms of Service"), 28, 700, "policy-heading");
    title->setObjectName(QStringLiteral("policyTitle"));
    // Has to follow text(), which aligns the label to the start; the footer does the same.
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(divider("policy-title-rule", 120));

    auto* intro = text(getParagraphHeader(name), 15, 400, "policy-text");
    intro->setObjectName(QStringLiteral("policyIntro"));
    intro->setContentsMargins(16, 4, 16, 4);
    column->addWidget(intro);
    auto* updated = text(QStringLiteral("The Terms and Conditions were last updated on 2024"), 14, 500, "policy-updated");
    updated->setContentsMargins(16, 4, 16, 4);
    column->addWidget(updated);
    column->addWidget(divider("policy-rule", 16));

    for (const auto& section : sections_)
        column->addWidget(getSection(section.value(QStringLiteral("header")), section.value(QStringLiteral("body"))));
    // Made here and not in builtInSections() because its text depends on the stored values. The
    // object name set next replaces the "policySection" given by getSection().
    auto* contact = getSection(QStringLiteral("21. Contact information"), getSection21(name, email, address));
    contact->setObjectName(QStringLiteral("contactSection"));
    column->addWidget(contact);

    column->addSpacing(10);
    // The year is that of the user's own calendar: 23:30 UTC on 31 December 2024 gives 2025 where
    // clocks are two hours ahead. It is worked out at a rebuild, so a page left open over New Year
    // keeps the old year until the next change.
    const int year = Clock::now().toLocalTime().date().year();
    auto* footer = text(name.value_or(QStringLiteral("TOLVANE")) + QStringLiteral(" - ") + QString::number(year), 12, 600, "policy-footer");
    footer->setObjectName(QStringLiteral("policyFooter"));
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);
    column->addSpacing(10);
    // Takes up the spare height when the viewport is taller than the text, so the sections stay
    // together at the top.
    column->addStretch(1);

    // Read before the old page is taken out, since that changes the bar's range. The first call
    // has no position to keep.
    const int position = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // takeWidget() hands over ownership, so the old page has to be deleted here. deleteLater()
    // waits for the event loop, so its widgets are not destroyed while the change signal is still
    // being delivered.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(page);
    // A scroll bar limits the value to its range, so a page that has become shorter stops at its
    // end.
    scroll_->verticalScrollBar()->setValue(position);
}
