import { describe, expect, it } from 'vitest';
import {
  agingRows,
  clientFormFrom,
  clientLabel,
  filterClients,
  isClientStepComplete,
  topClientRows,
  EMPTY_CLIENT_FORM,
  type Client,
} from './clientRules';
import { readClientOverview } from './api';

const clients: Client[] = [
  { id: 1, first_name: 'Ann', last_name: 'Lee', company: 'Smith Industries', email: 'ann@x.co', is_active: true },
  { id: 2, first_name: 'Bob', last_name: 'Smit', company_name: 'Bobco', phone: '082 555', is_active: false },
  { id: 3, first_name: 'Cee', last_name: 'Dee', email: 'CEE@Y.CO' },
  { id: 4, first_name: 'Dan', last_name: 'Ng', company: 'Ngo', is_active: 1 },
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
    [{ company: 'Acme', company_name: 'Other', first_name: 'A' }, undefined, 'Acme'],
    [{ company_name: 'Other', first_name: 'A' }, undefined, 'Other'],
    [{ first_name: 'Ann', last_name: ' ' }, undefined, 'Ann'],
    [{ email: 'a@b.co' }, undefined, 'a@b.co'],
    [{ company: 'Acme', email: 'a@b.co' }, 'email', 'a@b.co'],
    [{ company: 'Acme' }, 'email', 'Acme'],
  ])('%j with label field %s', (client, field, label) => {
    expect(clientLabel(client as Client, field)).toBe(label);
  });
});

describe('client overview', () => {
  it('reads data, message or the reply, unwrapping overview', () => {
    expect(readClientOverview({ data: { overview: { totals: { clients: 3 } } } })?.totals?.clients).toBe(3);
    expect(readClientOverview({ success: true, message: { totals: { clients: 4 } } })?.totals?.clients).toBe(4);
    expect(readClientOverview({ totals: { clients: 5 } })?.totals?.clients).toBe(5);
    expect(readClientOverview('nope')).toBeNull();
  });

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
  it('defaults the country to South Africa and keeps a company given as company_name', () => {
    expect(EMPTY_CLIENT_FORM.country).toBe('South Africa');
    const form = clientFormFrom({ first_name: 'A', company_name: 'Bobco', payment_terms: 60 });
    expect(form).toMatchObject({ company: 'Bobco', country: 'South Africa', payment_terms: 60, notes: '' });
    expect(clientFormFrom({}).payment_terms).toBe(30);
  });

  it('checks the required fields of each step', () => {
    const form = { ...EMPTY_CLIENT_FORM, first_name: 'A', last_name: 'B', email: ' ' };
    expect(isClientStepComplete(form, 1)).toBe(false);
    expect(isClientStepComplete({ ...form, email: 'a@b.co' }, 1)).toBe(true);
    expect(isClientStepComplete(form, 3)).toBe(false);
    expect(isClientStepComplete(form, 4)).toBe(true);
  });
});
