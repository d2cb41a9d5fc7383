/*
 * Gives each refusal reason its name as text, which RoomServer puts in log lines and passes to the
 * log as their kind.
 */
#include "server/Refusal.h"

namespace vh::server {

std::string_view ToString(Refusal refusal) {
    switch (refusal) {
        case Refusal::None: return "None";
        case Refusal::NotInRoom: return "NotInRoom";
        case Refusal::NotMaster: return "NotMaster";
        case Refusal::NotOwner: return "NotOwner";
        case Refusal::UnknownObject: return "UnknownObject";
        case Refusal::IdOutOfRange: return "IdOutOfRange";
        case Refusal::IdInUse: return "IdInUse";
        case Refusal::CacheFull: return "CacheFull";
    }
    // Reached only by a value that is none of the enumerators.
    return "Unknown";
}

}  // namespace vh::server
