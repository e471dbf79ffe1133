// Starts one real service for the whole run: fresh database and data folder, free port, the built
// front end served at "/". The harness builds nothing; it says what to build when something is missing.
import type { FullConfig } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { frontendDist, serviceExe } from './paths';
import { freePort, startLogged, stop, waitForHttp } from './process';
import { startIkhokhaStandIn } from './ikhokha-standin';
import { startYocoStandIn } from './yoco-standin';

export default async function globalSetup(_config: FullConfig) {
  if (!fs.existsSync(serviceExe)) {
    throw new Error(`service executable not found: ${serviceExe}\n` +
      'Build it first (./vessra test does), or point VESSRA_BUILD_DIR at a build folder that has it.');
  }
  if (!fs.existsSync(path.join(frontendDist, 'index.html'))) {
    throw new Error(`built front end not found in ${frontendDist}: run "npm run build" in frontend/ first.`);
  }

  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vessra-e2e-'));
  const dataDir = path.join(root, 'data');
  fs.mkdirSync(dataDir);
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  const yocoPort = await freePort();
  const yoco = await startYocoStandIn(yocoPort, `${baseUrl}/business-api/public/payments/yoco/webhook`);
  const ikhokhaPort = await freePort();
  const ikhokha = await startIkhokhaStandIn(ikhokhaPort, baseUrl);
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
    ['--port', String(port), '--db', path.join(root, 'vessra.db'), '--data', dataDir, '--web', frontendDist],
    env,
    path.join(root, 'service.log'),
  );
  try {
    await waitForHttp(`${baseUrl}/business-api/health`, service, 90_000);
  } catch (error) {
    await stop(service);
    yoco.close();
    ikhokha.close();
    throw error;
  }

  process.env.VESSRA_E2E_BASE_URL = baseUrl;
  process.env.VESSRA_E2E_DATA_DIR = dataDir;
  process.env.VESSRA_E2E_ROOT = root;
  process.env.VESSRA_E2E_DB = path.join(root, 'vessra.db');

  return async () => {
    await stop(service);
    yoco.close();
    ikhokha.close();
    if (process.env.VESSRA_E2E_KEEP) {
      console.log(`e2e files kept in ${root}`);
    } else {
      fs.rmSync(root, { recursive: true, force: true });
    }
  };
}
