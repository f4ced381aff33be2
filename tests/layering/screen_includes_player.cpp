// A screen may play through the session's players.
#include "AudioEngine.h"
#include "Player.h"
#include "Session.h"

int screenProbe(liedolo::Session &session) { return session.music().mediaPlayer2().playState(); }
