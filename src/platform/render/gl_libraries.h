#pragma once
// The system's GL libraries (the GL dispatcher, Mesa's GLX and its driver with the
// compiler it links) are large and take tens of milliseconds to map and relocate. A
// windowed desktop run loads them on a thread of its own while the video system starts,
// so creating the window finds them loaded. Loading them early changes
// nothing they do: the window opens them again by the same names and gets the same
// libraries. Headless runs and the browser build load none.
namespace eng {

/// Starts the load on its thread (once; later calls do nothing). Main thread.
void startLoadingGlLibraries();
/// Waits for the load to end; at once when none was started. Main thread.
void waitForGlLibraries();

}  // namespace eng
