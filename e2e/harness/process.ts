// Starting and stopping the programs under test: free ports, health polling, orderly shutdown.
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as net.AddressInfo;
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export interface Started {
  child: ChildProcess;
  logFile: string;
  exited: () => boolean;
}

/** Starts a program with its output in a log file (ASan reports end up there too). */
export function startLogged(exe: string, args: string[], env: NodeJS.ProcessEnv, logFile: string): Started {
  const log = fs.openSync(logFile, 'a');
  const child = spawn(exe, args, { env, stdio: ['ignore', log, log] });
  fs.closeSync(log);
  let hasExited = false;
  child.on('exit', () => { hasExited = true; });
  return { child, logFile, exited: () => hasExited };
}

export function logTail(file: string, lines = 40): string {
  try {
    return fs.readFileSync(file, 'utf8').split('\n').slice(-lines).join('\n');
  } catch {
    return '(no log)';
  }
}

/** Polls an address until it answers 2xx; fails early when the process has died. */
export async function waitForHttp(url: string, started: Started, timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (started.exited()) {
      throw new Error(`process exited before ${url} answered; log tail:\n${logTail(started.logFile)}`);
    }
    try {
      const res = await fetch(url, { signal: AbortSignal.timeout(5_000) });
      if (res.ok) return;
    } catch {
      /* not listening yet */
    }
    await sleep(200);
  }
  throw new Error(`${url} did not answer within ${timeoutMs} ms; log tail:\n${logTail(started.logFile)}`);
}

/** SIGTERM, then SIGKILL if the process is still there after the grace period. */
export async function stop(started: Started, graceMs = 15_000): Promise<void> {
  if (started.exited()) return;
  started.child.kill('SIGTERM');
  const deadline = Date.now() + graceMs;
  while (!started.exited() && Date.now() < deadline) await sleep(100);
  if (!started.exited()) started.child.kill('SIGKILL');
}
