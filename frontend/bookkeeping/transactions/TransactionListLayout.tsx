// The layout the three transaction lists share: filters, the table with expandable lines,
// paging and export.
import { Fragment, useState, type ReactNode } from 'react';
import { Link } from 'react-router';
import { errorMessage } from '@/core/api';
import { formatDate } from '@/core/lib/dates';
import { toAmount } from '@/core/lib/money';
import { toast } from '@/core/lib/toast';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, TableHead } from '@/core/ui';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { Popover, PopoverContent, PopoverTrigger } from '@/core/ui/Popover';
import { Select } from '@/core/ui/Select';
import { fetchAllTransactions, printTransactions, saveTransactionsCsv } from './transactionExport';
import { isBalanced, type TransactionRecord } from './transactionRules';
import { transactionSource } from './transactionSource';
import type { ListKind, TransactionList } from './useTransactionList';

const money = (value: unknown) => toAmount(value).toFixed(2);

/** A row being edited in place: its header inputs, its figures and the editor below it. */
export interface RowEditing {
  id: number;
  header: ReactNode[];
  figures: { debits: string; credits: string; lines: number; balanced: boolean };
  editor: ReactNode;
}

function DateRange({ list }: { list: TransactionList }) {
  const { from, to } = list.range;
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button variant="outline">{from && to ? `${formatDate(from)} - ${formatDate(to)}` : 'Date range'}</Button>
      </PopoverTrigger>
      <PopoverContent className="space-y-2">
        <label className="block text-sm">
          From
          <Input type="date" value={from} onChange={(e) => list.setRange({ from: e.target.value, to })} />
        </label>
        <label className="block text-sm">
          To
          <Input type="date" value={to} onChange={(e) => list.setRange({ from, to: e.target.value })} />
        </label>
        <Button size="sm" variant="ghost" onClick={() => list.setRange({ from: '', to: '' })}>
          Clear
        </Button>
      </PopoverContent>
    </Popover>
  );
}

export function TransactionListLayout({
  kind,
  title,
  subtitle,
  list,
  extraButtons,
  actions,
  editing,
}: {
  kind: ListKind;
  title: string;
  subtitle: string;
  list: TransactionList;
  extraButtons?: ReactNode;
  actions?: (row: TransactionRecord) => ReactNode;
  editing?: RowEditing | null;
}) {
  const [expanded, setExpanded] = useState<Set<number>>(new Set());
  const [exporting, setExporting] = useState(false);
  const rows = list.list.data?.rows ?? [];
  const paging = list.list.data?.paging ?? { current_page: 1, total_pages: 1, total: 0 };
  const columns = [
    '',
    'Date',
    'Description',
    'Reference',
    'Source',
    'Debits',
    'Credits',
    'Lines',
    'Status',
    ...(actions ? ['Actions'] : []),
  ];

  const runExport = async (format: 'csv' | 'excel' | 'pdf') => {
    if (list.portfolioId === undefined) return;
    setExporting(true);
    try {
      const records = await fetchAllTransactions(list.portfolioId, list.filter);
      if (format === 'pdf') printTransactions(records);
      else saveTransactionsCsv(records, format === 'excel');
    } catch (caught) {
      toast({ title: 'Export failed', description: errorMessage(caught, 'Export failed'), variant: 'destructive' });
    } finally {
      setExporting(false);
    }
  };

  const toggle = (id: number) =>
    setExpanded((old) => {
      const next = new Set(old);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">{title}</h1>
          <p className="text-sm text-muted-foreground">{subtitle}</p>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" onClick={list.list.reload}>
            Refresh
          </Button>
          <Menu>
            <MenuTrigger asChild>
              <Button variant="outline" disabled={exporting}>
                Export
              </Button>
            </MenuTrigger>
            <MenuContent>
              <MenuItem onSelect={() => void runExport('csv')}>CSV</MenuItem>
              <MenuItem onSelect={() => void runExport('excel')}>Excel</MenuItem>
              <MenuItem onSelect={() => void runExport('pdf')}>PDF</MenuItem>
            </MenuContent>
          </Menu>
          {extraButtons}
        </div>
      </div>

      <div className="flex flex-wrap items-center gap-2">
        <Input
          className="max-w-xs"
          placeholder="Search description/ref"
          aria-label="Search description/ref"
          value={list.searchText}
          onChange={(e) => list.setSearchText(e.target.value)}
        />
        <Button variant="ghost" onClick={() => list.setSearchText('')}>
          Clear
        </Button>
        <DateRange list={list} />
        {kind === 'all' ? (
          <Select className="w-40" aria-label="Status" value={list.status} onChange={(e) => list.setStatus(e.target.value)}>
            <option value="">All</option>
            <option value="allocated">Allocated</option>
            <option value="unallocated">Unallocated</option>
          </Select>
        ) : null}
        <Select
          className="w-24"
          aria-label="Page size"
          value={String(list.perPage)}
          onChange={(e) => list.setPerPage(Number(e.target.value))}
        >
          {[10, 25, 50].map((size) => (
            <option key={size} value={size}>
              {size}
            </option>
          ))}
        </Select>
      </div>

      <ErrorBanner message={list.list.error} />

      <Card>
        <CardHeader>
          <CardTitle>Transactions ({paging.total || rows.length})</CardTitle>
        </CardHeader>
        <CardContent className="overflow-x-auto">
          <table className="w-full text-sm">
            <TableHead columns={columns} cellClassName="px-2 py-2" />
            <tbody>
              {list.list.loading && rows.length === 0 ? (
                <tr>
                  <td colSpan={columns.length} className="px-2 py-6 text-center text-muted-foreground">
                    Loading…
                  </td>
                </tr>
              ) : rows.length === 0 ? (
                <tr>
                  <td colSpan={columns.length} className="px-2 py-6 text-center text-muted-foreground">
                    No transactions
                  </td>
                </tr>
              ) : (
                rows.map((row) => {
                  const edit = editing && editing.id === row.id ? editing : null;
                  const open = expanded.has(row.id) || edit !== null;
                  const [dateCell, descriptionCell, referenceCell] = edit
                    ? edit.header
                    : [formatDate(row.transaction_date), row.description, row.reference_number || '-'];
                  const balanced = edit ? edit.figures.balanced : isBalanced(row);
                  return (
                    <Fragment key={row.id}>
                      <tr className="border-b border-border" data-testid="transaction-row">
                        <td className="px-2 py-2">
                          <Button size="sm" variant="ghost" onClick={() => toggle(row.id)} disabled={edit !== null}>
                            {open ? 'Collapse' : 'Expand'}
                          </Button>
                        </td>
                        <td className="px-2 py-2">{dateCell}</td>
                        <td className="px-2 py-2">{descriptionCell}</td>
                        <td className="px-2 py-2">{referenceCell}</td>
                        <td className="px-2 py-2">
                          <SourceCell row={row} />
                        </td>
                        <td className="px-2 py-2">{edit ? edit.figures.debits : money(row.total_debits)}</td>
                        <td className="px-2 py-2">{edit ? edit.figures.credits : money(row.total_credits)}</td>
                        <td className="px-2 py-2">{edit ? edit.figures.lines : (row.posted_lines ?? '-')}</td>
                        <td className="px-2 py-2">
                          <div className="flex flex-wrap gap-1">
                            <Badge>{row.status}</Badge>
                            <Badge tone={balanced ? 'success' : 'neutral'}>{balanced ? 'balanced' : 'unbalanced'}</Badge>
                          </div>
                        </td>
                        {actions ? <td className="px-2 py-2">{actions(row)}</td> : null}
                      </tr>
                      {open ? (
                        <tr className="border-b border-border bg-muted/30">
                          <td colSpan={columns.length} className="px-4 py-3">
                            {edit ? edit.editor : <LinesTable row={row} />}
                          </td>
                        </tr>
                      ) : null}
                    </Fragment>
                  );
                })
              )}
            </tbody>
          </table>
        </CardContent>
      </Card>

      <nav className="flex items-center justify-between text-sm" aria-label="Pages">
        <span>
          Page {paging.current_page} / {paging.total_pages}
        </span>
        <div className="flex gap-2">
          <Button size="sm" variant="outline" disabled={list.page <= 1} onClick={() => list.setPage(list.page - 1)}>
            Prev
          </Button>
          <Button
            size="sm"
            variant="outline"
            disabled={list.page >= paging.total_pages}
            onClick={() => list.setPage(list.page + 1)}
          >
            Next
          </Button>
        </div>
      </nav>
    </div>
  );
}

/** Where the transaction comes from, linked to its document; and a link to the entry itself. */
export function SourceCell({ row }: { row: TransactionRecord }) {
  const source = transactionSource(row);
  return (
    <div className="flex flex-col gap-0.5">
      {source.path ? (
        <Link className="text-primary underline-offset-2 hover:underline" to={source.path}>
          {source.label}
        </Link>
      ) : (
        <span>{source.label}</span>
      )}
      <Link
        className="text-xs text-muted-foreground underline-offset-2 hover:underline"
        to={`/bookkeeping/transactions/${row.id}`}
        aria-label={`Details of transaction ${row.id}`}
      >
        Details{row.reversed_by_id ? ' · reversed' : ''}
      </Link>
    </div>
  );
}

function LinesTable({ row }: { row: TransactionRecord }) {
  const lines = row.lines ?? [];
  if (lines.length === 0) return <p className="text-sm text-muted-foreground">No line details</p>;
  return (
    <table className="w-full text-sm">
      <TableHead columns={['Account', 'Description', 'Debit', 'Credit']} cellClassName="px-2 py-1" />
      <tbody>
        {lines.map((line, index) => (
          <tr key={line.id ?? index}>
            <td className="px-2 py-1">
              {line.account_code} - {line.account_name}
            </td>
            <td className="px-2 py-1">{line.description}</td>
            <td className="px-2 py-1">{money(line.debit_amount)}</td>
            <td className="px-2 py-1">{money(line.credit_amount)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
