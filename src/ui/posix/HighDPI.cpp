// The host has no screen: the layout resolution.
int SystemPixelsPerInch() { return 96; }
