// GameLinks: where the game connects the link tables of its lower layers (see
// app/base/LinkTable.hpp) to the parts above them: the popup manager, the HUD, the status bar, the
// lobby, the revive offer, the game flow, the skin and effect managers.
//
// InstallGameLinks runs once at start-up, before the start scene loads (the test bed runs it for
// every test). It may run again: each table is installed whole and every test replacement dropped.
// Every installed link finds its receiver when it is called, so it is safe before the receiver exists,
// after it is gone, and in scenes that never have it.
#pragma once

void InstallGameLinks();
