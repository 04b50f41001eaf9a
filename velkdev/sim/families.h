// The simulated card's call families, one object each (sim_*.cpp); the
// backend (sim_device.cpp) hands them to the front.
#pragma once

#include "velkdev/front/families.h"

namespace sim {

velk::MessageFamily& messageFamily();
velk::SendFamily& sendFamily();
velk::ContactFamily& contactFamily();
velk::CallEntryFamily& callEntryFamily();
velk::VoiceFamily& voiceFamily();
velk::NetworkFamily& networkFamily();
velk::ServiceFamily& serviceFamily();
velk::UssdFamily& ussdFamily();
velk::StkFamily& stkFamily();
// Velk_ATDAbort: ends the outgoing call being set up; false when none.
bool abortOutgoingCall();

}  // namespace sim
