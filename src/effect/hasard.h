// The program's one random generator. Draws are 0..32767 with the same
// sequence on every platform (glibc's rand() goes up to 2^31-1, which the
// palette's % 64 and the bursts' / 32767 do not expect).
#pragma once

void hasard_graine(unsigned graine);
int hasard();
