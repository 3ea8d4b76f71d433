#pragma once
// The first source of a kind in a scene, as the typed interface the mode
// builders need. Null for a null scene, kind -1, no such source, or a first
// source of another interface.
class IRecTask;
class IRecSrcMonitor;
class IRecSrcDShow;
class IRecSrcWindow;

IRecSrcMonitor* FindSourceMonitor(IRecTask* scene, int sourceType);
IRecSrcDShow* FindSourceDShow(IRecTask* scene, int sourceType);
IRecSrcWindow* FindSourceWindow(IRecTask* scene, int sourceType);
