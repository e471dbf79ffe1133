// The generated types must be those of the committed contract: a changed reply shape is
// followed here first (npm run contract:types), and the compiler then shows every reader to fix.
import openapiTS, { astToString, COMMENT_HEADER } from 'openapi-typescript';
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const contract = new URL('../../../service/contract/openapi.json', import.meta.url);
const generated = new URL('./generated/contract.ts', import.meta.url);

describe('the generated contract types', () => {
  it('are current with service/contract/openapi.json (run npm run contract:types)', async () => {
    const fresh = COMMENT_HEADER + astToString(await openapiTS(contract, { silent: true }));
    expect(readFileSync(generated, 'utf8') === fresh, 'core/api/generated/contract.ts is stale').toBe(true);
  });
});
