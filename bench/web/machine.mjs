// What every figure of the web page's measures is printed beside: the
// processor, and how busy the shared machine was.
import fs from 'node:fs';
import os from 'node:os';

export function processeur() {
    const c = fs.readFileSync('/proc/cpuinfo', 'utf8').split('\n\n')[0];
    const champ = n => (new RegExp(`^${n}\\s*: (.*)$`, 'm').exec(c) || [])[1] || '?';
    return `${champ('model name')} (family ${champ('cpu family')}, model ${champ('model')}), ${os.cpus().length} cores`;
}

export function charge() {
    return `load average ${os.loadavg().map(x => x.toFixed(1)).join(', ')}`;
}
