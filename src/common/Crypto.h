#pragma once
// The one initialisation of the crypto library, before its first use on any thread.
void InitCrypto();
