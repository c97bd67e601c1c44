// Keeps the shell library non-empty before its first screens land.
