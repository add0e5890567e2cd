#pragma once

namespace Quillway::Platform {

// Whether a cast or overlap query hits trigger volumes: by the world's global rule (off unless
// PhysicsWorld::SetQueriesHitTriggers turned it on), never, or always.
enum class QueryTriggers { Global, Ignore, Collide };

}  // namespace Quillway::Platform
