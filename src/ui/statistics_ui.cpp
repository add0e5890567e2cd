/*
 * Registers the leaderboard row as a reflected record, binding its three references to field
 * names.
 */
#include "ui/statistics_ui.h"

#include "platform/ui/text.h"

using namespace Quillway::Platform;

QW_REGISTER_RECORD(StatisticsUi, "StatisticsUi");

void StatisticsUi::Describe(TypeBuilder<StatisticsUi>& t) {
    t.Field("Zone", &StatisticsUi::Zone).Field("Name", &StatisticsUi::Name).Field("Power", &StatisticsUi::Power);
}
