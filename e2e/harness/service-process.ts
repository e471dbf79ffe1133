// Starts one real service: fresh database and data folder, free port, the built front end at "/".
// Each Playwright worker starts its own (see fixtures.ts), so test files run in parallel without
// sharing a database, a mail outbox or the sign-in limits of one address.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { frontendDist, serviceExe } from './paths';
import { startIkhokhaStandIn } from './ikhokha-standin';
import { freePort, startLogged, stop, waitForHttp } from './process';
import { startYocoStandIn } from './yoco-standin';

export interface RunningService {
  baseUrl: string;
  dataDir: string;
  dbFile: string;
  root: string;
  stop: () => Promise<void>;
}

export async function startService(label: string): Promise<RunningService> {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), `vessra-e2e-${label}-`));
  const dataDir = path.join(root, 'data');
  fs.mkdirSync(dataDir);
  const dbFile = path.join(root, 'vessra.db');
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  // Stand-ins for the Yoco and iKhokha APIs, sending their webhooks to this worker's service.
  const yocoPort = await freePort();
  const yoco = await startYocoStandIn(yocoPort, `${baseUrl}/business-api/public/payments/yoco/webhook`);
  const ikhokhaPort = await freePort();
  const ikhokha = await startIkhokhaStandIn(ikhokhaPort, baseUrl);
  const closeStandIns = () => {
    yoco.close();
    ikhokha.close();
  };
  const env = {
    ...process.env,
    VESSRA_FAST_HASH: '1',
    VESSRA_PUBLIC_URL: baseUrl,
    VESSRA_TEST_GATEWAY: '1',
    VESSRA_YOCO_API_BASE: `http://127.0.0.1:${yocoPort}`,
    VESSRA_IKHOKHA_API_BASE: `http://127.0.0.1:${ikhokhaPort}`,
    // Leak reports at exit are the unit tests' business; here they would only hide real output.
    ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? 'detect_leaks=0',
  };
  const service = startLogged(
    serviceExe,
    ['--port', String(port), '--db', dbFile, '--data', dataDir, '--web', frontendDist],
    env,
    path.join(root, 'service.log'),
  );
  try {
    await waitForHttp(`${baseUrl}/business-api/health`, service, 90_000);
  } catch (error) {
    await stop(service);
    closeStandIns();
    throw error;
  }
  return {
    baseUrl,
    dataDir,
    dbFile,
    root,
    stop: async () => {
      await stop(service);
      closeStandIns();
      if (process.env.VESSRA_E2E_KEEP) console.log(`e2e files kept in ${root}`);
      else fs.rmSync(root, { recursive: true, force: true });
    },
  };
}
