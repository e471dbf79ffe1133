// The service's recorded replies through the bank API module: each call sends its request to the
// right path and hands back what the reply carries.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OperationId } from '@/core/api/contract';
import { sampleData } from '@/core/testing/contractSamples';
import { serveSample } from '@/core/testing/serveSamples';
import { bankApi } from './bankApi';

afterEach(() => vi.unstubAllGlobals());

const page = <T>(items: T[], data: { total: number; pagination: unknown }) => ({
  items,
  total: data.total,
  pagination: data.pagination,
});

describe('bank readers over the service replies', () => {
  it.each<[OperationId, string, () => Promise<unknown>, () => unknown]>([
    [
      'listBankAccounts',
      'GET /portfolios/7/bank-accounts',
      () => bankApi.accounts(7),
      () => sampleData('listBankAccounts').bank_accounts,
    ],
    [
      'getBankAccount',
      'GET /portfolios/7/bank-accounts/2',
      () => bankApi.account(7, 2),
      () => sampleData('getBankAccount').bank_account,
    ],
    [
      'listBankLines',
      'GET /portfolios/7/bank-accounts/2/lines?status=unmatched&page=3&per_page=50',
      () => bankApi.lines(7, 2, 'unmatched', 3),
      () => page(sampleData('listBankLines').lines, sampleData('listBankLines')),
    ],
    [
      'allocateBankLine',
      'POST /portfolios/7/bank-lines/4/allocate',
      () => bankApi.allocate(7, 4, 9),
      () => sampleData('allocateBankLine').line,
    ],
    [
      'rereadBankImport',
      'PATCH /portfolios/7/bank-imports/5',
      () => bankApi.reread(7, 5, 1, { date_order: 'mdy' }),
      () => sampleData('rereadBankImport').batch,
    ],
    [
      'listBankImportRows',
      'GET /portfolios/7/bank-imports/5/rows?filter=duplicates&page=1&per_page=50',
      () => bankApi.rows(7, 5, 'duplicates', 1),
      () => page(sampleData('listBankImportRows').rows, sampleData('listBankImportRows')),
    ],
    [
      'commitBankImport',
      'POST /portfolios/7/bank-imports/5/commit',
      () => bankApi.commit(7, 5, 2),
      () => sampleData('commitBankImport'),
    ],
  ])('%s', async (operation, request, call, expected) => {
    const sent = serveSample(operation);
    expect(await call()).toEqual(expected());
    expect(sent).toEqual([request]);
  });
});
