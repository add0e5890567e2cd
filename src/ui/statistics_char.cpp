/*
 * Registers the leaderboard contender as a reflected record, so that its three members can be
 * filled by field name.
 */
#include "ui/statistics_char.h"

#include "platform/content/texture.h"

using namespace Quillway::Platform;

QW_REGISTER_RECORD(StatisticsChar, "StatisticsChar");

void StatisticsChar::Describe(TypeBuilder<StatisticsChar>& t) {
    t.Field("Name", &StatisticsChar::Name)
        .Field("Power", &StatisticsChar::Power)
        .Field("Sprite", &StatisticsChar::Sprite);
}
