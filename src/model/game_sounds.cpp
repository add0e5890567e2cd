#include "model/game_sounds.h"

#include "platform/content/content_database.h"

namespace Quillway::Model::GameSounds {

void CheckShipped(const Platform::ContentDatabase& db, std::vector<Platform::LoadError>& errors) {
    for (const char* name : kAll) {
        const std::string file = std::string("sounds/") + name + ".json";
        if (!db.HasFile(file))
            errors.push_back({file, "", "missing: the game plays this sound (a recipe of content/sounds)"});
    }
}

}  // namespace Quillway::Model::GameSounds
