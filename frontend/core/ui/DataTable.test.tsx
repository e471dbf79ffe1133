// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DataTable, type DataColumn } from './DataTable';

interface Row {
  id: number;
  name: string;
  amount: number;
}
const rows: Row[] = [
  { id: 1, name: 'Beta', amount: 10 },
  { id: 2, name: 'alpha', amount: 200 },
  { id: 3, name: 'Gamma', amount: 30 },
];
const columns: DataColumn<Row>[] = [
  { header: 'Name', cell: (row) => row.name, sortValue: (row) => row.name },
  { header: 'Amount', cell: (row) => String(row.amount), sortValue: (row) => row.amount },
  { header: 'Note', cell: () => '—' },
];
const names = () =>
  within(screen.getByRole('table'))
    .getAllByRole('row')
    .slice(1)
    .map((row) => row.firstChild?.textContent);

afterEach(cleanup);

describe('DataTable', () => {
  it('sorts by a column up, down and back to the service order', async () => {
    render(<DataTable label="Rows" columns={columns} rows={rows} rowKey={(row) => row.id} empty="None" />);
    const user = userEvent.setup();
    const amount = screen.getByRole('button', { name: 'Amount' });
    await user.click(amount);
    expect(names()).toEqual(['Beta', 'Gamma', 'alpha']);
    expect(screen.getByRole('columnheader', { name: 'Amount' }).getAttribute('aria-sort')).toBe('ascending');
    await user.click(amount);
    expect(names()).toEqual(['alpha', 'Gamma', 'Beta']);
    await user.click(amount);
    expect(names()).toEqual(['Beta', 'alpha', 'Gamma']);
    await user.click(screen.getByRole('button', { name: 'Name' }));
    expect(names()).toEqual(['alpha', 'Beta', 'Gamma']);
    expect(screen.queryByRole('button', { name: 'Note' })).toBeNull();
  });

  it.each([
    ['loading', { loading: true }, 'Loading…'],
    ['a failed load', { error: 'Could not load' }, 'Could not load'],
    ['no rows', { rows: [] }, 'None'],
  ])('shows %s in place of the rows', (_name, props, text) => {
    render(<DataTable label="Rows" columns={columns} rows={rows} rowKey={(row) => row.id} empty="None" {...props} />);
    const body = within(screen.getByRole('table')).getAllByRole('row');
    expect(body).toHaveLength(2);
    expect(body[1].textContent).toBe(text);
  });

  it('moves between rows with the arrow keys, Home and End, one row in the tab order', async () => {
    render(<DataTable label="Rows" columns={columns} rows={rows} rowKey={(row) => row.id} empty="None" />);
    const user = userEvent.setup();
    const bodyRows = within(screen.getByRole('table')).getAllByRole('row').slice(1);
    expect(bodyRows.map((row) => row.tabIndex)).toEqual([0, -1, -1]);
    await user.tab();
    await user.tab();
    await user.tab();
    expect(document.activeElement).toBe(bodyRows[0]);
    await user.keyboard('{ArrowDown}');
    expect(document.activeElement).toBe(bodyRows[1]);
    await user.keyboard('{End}');
    expect(document.activeElement).toBe(bodyRows[2]);
    await user.keyboard('{ArrowDown}{Home}');
    expect(document.activeElement).toBe(bodyRows[0]);
  });

  it('pages through the service', async () => {
    const onPage = vi.fn();
    render(
      <DataTable
        label="Rows"
        columns={columns}
        rows={rows}
        rowKey={(row) => row.id}
        empty="None"
        paging={{ page: 1, totalPages: 3, total: 7, onPage }}
      />,
    );
    await userEvent.setup().click(screen.getByRole('button', { name: 'Next' }));
    expect(onPage).toHaveBeenCalledWith(2);
    expect(screen.getByText(/Page 1 of 3/)).toBeTruthy();
  });

  it('keeps dates and amounts on one line and clips long text with its whole value in the title', () => {
    const long = 'Quarterly maintenance of the irrigation system at the northern farm';
    render(
      <DataTable
        label="Rows"
        columns={[
          { header: 'Due', cell: () => '05 Mar 2025', kind: 'date' },
          { header: 'Total', cell: () => 'R 10,00', kind: 'amount' },
          { header: 'What', cell: () => long, kind: 'text' },
        ]}
        rows={[rows[0]]}
        rowKey={(row) => row.id}
        empty="None"
      />,
    );
    const [due, total, what] = within(screen.getByRole('table')).getAllByRole('cell');
    expect(due.className).toMatch(/whitespace-nowrap/);
    expect(total.className).toMatch(/whitespace-nowrap.*text-right|text-right.*whitespace-nowrap/);
    expect(screen.getByRole('columnheader', { name: 'Total' }).className).toMatch(/text-right/);
    expect(within(what).getByTitle(long).className).toMatch(/truncate/);
  });
});
