#pragma once
// The services a screen or node of the game works with: the application's
// when one is installed (IGameServices), else the process device's. Main
// thread only.

namespace corvado {
class CDictionary;
class CSoundManager;
class IFileSystem;
} // namespace corvado

namespace quorvane {

// Each null when there is none.
corvado::CDictionary* findDictionary();
corvado::CSoundManager* findSoundManager();
corvado::IFileSystem* findFileSystem();

} // namespace quorvane
