// The ModemManager backend's call families, one object each (messages.cpp,
// sending in messages.cpp, voice.cpp, network.cpp, ussd.cpp); backend.cpp hands them to the front.
#pragma once

#include "velkdev/front/families.h"

namespace mm {

velk::MessageFamily& messageFamily();
velk::SendFamily& sendFamily();
velk::VoiceFamily& voiceFamily();
velk::NetworkFamily& networkFamily();
velk::UssdFamily& ussdFamily();
// Velk_ATDAbort: ends the outgoing call being set up; false when none.
bool abortOutgoingCall();

}  // namespace mm
