import { describe, expect, it } from 'vitest';
import {
  agingRows,
  clientFormFrom,
  clientLabel,
  filterClients,
  isClientStepComplete,
  topClientRows,
  EMPTY_CLIENT_FORM,
  vatNumberProblem,
  type Client,
} from './clientRules';
import { sampleData } from '@/core/testing/contractSamples';

const recorded = sampleData('getClient').client;
const blank: Client = { ...recorded, first_name: '', last_name: '', company: '', company_name: '', email: '', phone: '' };
const client = (fields: Partial<Client>): Client => ({ ...blank, ...fields });

const clients: Client[] = [
  client({ id: 1, first_name: 'Ann', last_name: 'Lee', company: 'Smith Industries', email: 'ann@x.co', is_active: true }),
  client({ id: 2, first_name: 'Bob', last_name: 'Smit', company: 'Bobco', phone: '082 555', is_active: false }),
  client({ id: 3, first_name: 'Cee', last_name: 'Dee', email: 'CEE@Y.CO', is_active: false }),
  client({ id: 4, first_name: 'Dan', last_name: 'Ng', company: 'Ngo', is_active: true }),
];

describe('filterClients', () => {
  it.each([
    ['', 'all', [1, 2, 3, 4]],
    ['   ', 'all', [1, 2, 3, 4]],
    ['smi', 'all', [1, 2]],
    [' SMI ', 'active', [1]],
    ['', 'active', [1, 4]],
    ['', 'inactive', [2, 3]],
    ['cee@y', 'all', [3]],
    ['bobco', 'all', [2]],
    ['555', 'inactive', [2]],
    ['nobody', 'all', []],
  ] as const)('query %j under %s', (query, status, ids) => {
    expect(filterClients(clients, query, status).map((client) => client.id)).toEqual(ids);
  });
});

describe('clientLabel', () => {
  it.each([
    [{ company: 'Acme', first_name: 'A' }, undefined, 'Acme'],
    [{ first_name: 'Ann', last_name: ' ' }, undefined, 'Ann'],
    [{ email: 'a@b.co' }, undefined, 'a@b.co'],
    [{ company: 'Acme', email: 'a@b.co' }, 'email', 'a@b.co'],
    [{ company: 'Acme' }, 'email', 'Acme'],
  ] as Array<[Partial<Client>, keyof Client | undefined, string]>)('%j with label field %s', (fields, field, label) => {
    expect(clientLabel(client(fields), field)).toBe(label);
  });
});

describe('client overview', () => {
  it('takes the first top list present, five rows, with name and figure fallbacks', () => {
    const rows = topClientRows({
      top: {
        revenue: [
          { name: 'Named', revenue: 10 },
          { first_name: 'Ann', last_name: 'Lee', billed: 5, outstanding: 2 },
          { company: 'Co' },
          { client_name: 'Cn' },
          {},
          { name: 'sixth' },
        ],
        outstanding: [{ name: 'ignored' }],
      },
    });
    expect(rows).toEqual([
      { name: 'Named', billed: 10, outstanding: 0 },
      { name: 'Ann Lee', billed: 5, outstanding: 2 },
      { name: 'Co', billed: 0, outstanding: 0 },
      { name: 'Cn', billed: 0, outstanding: 0 },
      { name: 'Client', billed: 0, outstanding: 0 },
    ]);
    expect(topClientRows({ top: {} })).toBeNull();
    expect(topClientRows(null)).toBeNull();
  });
});

describe('aging buckets', () => {
  it('lists the days-past-due buckets in age order, unknown ones after', () => {
    const rows = agingRows({ aging: { '90+': '5.00', current: 100, extra: 1, '31-60': 0, '1-30': '20.50', '61-90': 3 } });
    expect(rows.map((row) => row.label)).toEqual(['Current', '1–30 days', '31–60 days', '61–90 days', '90+ days', 'extra']);
    expect(rows[1].amount).toBe('20.50');
    expect(agingRows(null)).toEqual([]);
  });
});

describe('client dialog form', () => {
  it('defaults the country to South Africa and the terms to 30 days', () => {
    expect(EMPTY_CLIENT_FORM.country).toBe('South Africa');
    const form = clientFormFrom(client({ first_name: 'A', company: 'Bobco', payment_terms: 60, country: '' }));
    expect(form).toMatchObject({ company: 'Bobco', country: 'South Africa', payment_terms: 60 });
    expect(clientFormFrom(client({ payment_terms: 0 })).payment_terms).toBe(30);
  });

  it('checks the required fields of each step', () => {
    const form = { ...EMPTY_CLIENT_FORM, first_name: 'A', last_name: 'B', email: ' ' };
    expect(isClientStepComplete(form, 1)).toBe(false);
    expect(isClientStepComplete({ ...form, email: 'a@b.co' }, 1)).toBe(true);
    expect(isClientStepComplete(form, 3)).toBe(false);
    expect(isClientStepComplete(form, 4)).toBe(true);
  });
});

describe('vatNumberProblem', () => {
  it.each([
    ['', false, null],
    ['', true, 'needs its VAT number'],
    ['4123456789', true, null],
    ['5123456789', false, 'starts with 4'],
    ['412345678', false, '10 digits'],
  ])('%s (vendor %s)', (tax_number, vat_vendor, problem) => {
    const found = vatNumberProblem({ tax_number, vat_vendor });
    if (problem === null) expect(found).toBeNull();
    else expect(found).toContain(problem);
  });
});
