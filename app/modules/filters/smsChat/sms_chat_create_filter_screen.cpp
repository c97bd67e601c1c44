/*
 * Sets up the shared filter editor for SMS conversations with one criterion, the status. The four
 * status options are written out here, so nothing is loaded when the editor opens: choosing "Spam"
 * stands for the value "30". The sort and search fields are the ticket editor's.
 */
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"

SmsChatCreateFilterScreen::SmsChatCreateFilterScreen(QWidget* parent)
    : FilterEditorBase(
          {
              .model = QStringLiteral("Chatgroup"),
              .criteria = {{QStringLiteral("status"),
                            QStringLiteral("Status"),
                            {{QStringLiteral("0"), QStringLiteral("New")},
                             {QStringLiteral("10"), QStringLiteral("Active")},
                             {QStringLiteral("20"), QStringLiteral("Finished")},
                             {QStringLiteral("30"), QStringLiteral("Spam")}}}},
              .sortingFields = ticketSortingFields(),
              // The choice names the search attribute ("subject" while unset).
              .searchingFields = ticketSearchingFields(),
          },
          parent)
{
    setObjectName(QStringLiteral("SmsChatCreateFilterScreen"));
}
