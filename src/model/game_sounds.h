#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/load_context.h"

namespace Quillway::Platform {
class ContentDatabase;
}

namespace Quillway::Model {

// The sounds of content/sounds the game plays by name: the code plays them through these
// constants, and the validator reports any that is missing (playing one only warns).
namespace GameSounds {

inline constexpr const char* kMenuMusic = "MenuMusic";
inline constexpr const char* kPlayMusic = "PlayMusic";
inline constexpr const char* kWinStinger = "WinStinger";
inline constexpr const char* kLoseStinger = "LoseStinger";
inline constexpr const char* kCarEngine = "CarEngine";
inline constexpr const char* kHitCar = "HitCar";
inline constexpr const char* kCarSinking = "CarSinking";
inline constexpr const char* kAllySeated = "AllySeated";
inline constexpr const char* kHitCharacter = "HitCharacter";
inline constexpr const char* kDeath = "Death";
inline constexpr const char* kBarrelExplosion = "BarrelExplosion";
inline constexpr const char* kClubImpact = "ClubImpact";
inline constexpr const char* kBossSwing = "BossSwing";
inline constexpr const char* kRouteScratch = "RouteScratch";
inline constexpr const char* kRouteRejected = "RouteRejected";
inline constexpr const char* kRouteComplete = "RouteComplete";

// The constants above, and the sounds the shipped templates name in their fields (the guns'
// shotSound, the buttons' clickSound, whose default is ButtonTap).
inline constexpr std::array kAll = {
    kMenuMusic,     kPlayMusic,     kWinStinger, kLoseStinger,     kCarEngine,  kHitCar,    kCarSinking,
    kAllySeated,    kHitCharacter,  kDeath,      kBarrelExplosion, kClubImpact, kBossSwing, kRouteScratch,
    kRouteRejected, kRouteComplete, "AllyShot",  "EnemyShot",      "ButtonTap",
};

// Reports every sound of kAll without its file in content/sounds, at the file it should be.
void CheckShipped(const Platform::ContentDatabase& db, std::vector<Platform::LoadError>& errors);

}  // namespace GameSounds
}  // namespace Quillway::Model
