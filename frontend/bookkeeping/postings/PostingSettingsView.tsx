// Which account each posting uses, the cut-over date from which documents post, and the
// catch-up that posts the documents dated from the cut-over that have not posted yet.
import { useEffect, useState } from 'react';
import { errorMessage } from '@/core/api';
import { formatDate, formatDateTime } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/core/ui';
import { DataTable } from '@/core/ui/DataTable';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { useAccounts } from '../accounts/useAccounts';
import { postingsApi, type CatchUpReport, type ClearingByGateway, type IncomeByService, type PostingAccount } from './api';
import { GatewayPayoutCard } from './GatewayPayoutCard';
import { OpeningReceivableCard } from './OpeningReceivableCard';

function CatchUpResult({ report }: { report: CatchUpReport }) {
  return (
    <div className="space-y-2 text-sm">
      <p>
        {report.created_at ? `${formatDateTime(report.created_at)}: ` : ''}
        {report.posted_count} {report.posted_count === 1 ? 'entry' : 'entries'} posted from {formatDate(report.cutover_date)}.
      </p>
      {report.to_reconcile.length > 0 && (
        <div>
          <p className="font-medium">Already entered by hand? Reconcile these; they were not posted:</p>
          <ul className="list-disc pl-5">
            {report.to_reconcile.map((r) => (
              <li key={`${r.type}-${r.id}`}>
                {r.type.replace('_', ' ')} {r.number} of {formatDate(r.date)}, {formatMoney(r.amount)} (ledger entry{' '}
                {r.ledger_transaction_id})
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}

export default function PostingSettingsView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const loaded = useEntity(
    portfolioId === undefined ? null : ['posting-settings', portfolioId],
    portfolioId === undefined ? null : () => postingsApi.settings(portfolioId),
  );
  const accounts = useAccounts();
  const settings = loaded.data?.settings;
  const [cutover, setCutover] = useState('');
  const [choices, setChoices] = useState<Record<string, number | null>>({});
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [report, setReport] = useState<CatchUpReport | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (settings) setCutover(settings.cutover_date ?? settings.default_cutover);
  }, [settings]);

  const act = async (work: () => Promise<string>) => {
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      setNotice(await work());
      invalidate(['posting-settings']);
      invalidate(['control-checks']);
    } catch (e) {
      setError(errorMessage(e, 'The posting settings could not be saved.'));
    } finally {
      setBusy(false);
    }
  };

  const save = () =>
    act(async () => {
      await postingsApi.save(requireId(), { cutover_date: cutover, version: settings?.version ?? 0, accounts: choices });
      setChoices({});
      return 'Posting settings saved.';
    });
  const createMissing = () =>
    act(async () => {
      const reply = await postingsApi.createMissing(requireId());
      return `Created ${reply.created?.length ?? 0} accounts.`;
    });
  const catchUp = () =>
    act(async () => {
      const reply = await postingsApi.catchUp(requireId());
      setReport(reply.catchup);
      return 'Earlier documents posted.';
    });

  const active = (accounts.data ?? []).filter((a) => a.is_active !== false);
  /** The account a role posts to: the choice being edited, else the saved one; empty is the default. */
  const accountChoice = (row: { role: string; account_id: number | null }, label: string, fallback: string, type?: string) => {
    const chosen = row.role in choices ? choices[row.role] : row.account_id;
    return (
      <Select
        aria-label={label}
        value={chosen ?? ''}
        onChange={(e) => setChoices((c) => ({ ...c, [row.role]: e.target.value ? Number(e.target.value) : null }))}
      >
        <option value="">{fallback}</option>
        {active
          .filter((a) => type === undefined || a.account_type === type)
          .map((a) => (
            <option key={a.id} value={a.id}>
              {a.account_code} {a.account_name}
            </option>
          ))}
      </Select>
    );
  };
  const columns = [
    { header: 'Posting', cell: (row: PostingAccount) => row.label },
    {
      header: 'Account',
      cell: (row: PostingAccount) => accountChoice(row, `Account for ${row.label}`, `Missing: ${row.default_name}`),
    },
  ];
  const incomeColumns = [
    {
      header: 'Service or group',
      cell: (row: IncomeByService) => `${row.kind === 'service' ? 'Service' : 'Group'}: ${row.name}`,
    },
    {
      header: 'Income account',
      cell: (row: IncomeByService) => accountChoice(row, `Income account for ${row.name}`, 'Sales income', 'revenue'),
    },
  ];
  const clearingColumns = [
    { header: 'Payment gateway', cell: (row: ClearingByGateway) => row.name },
    {
      header: 'Clearing account',
      cell: (row: ClearingByGateway) =>
        accountChoice(row, `Clearing account for ${row.name}`, 'Payment gateway clearing', 'asset'),
    },
  ];

  return (
    <main className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-semibold">Posting settings</h1>
        <p className="text-sm text-muted-foreground">
          Invoices, payments, client credit and payroll runs post to these accounts by themselves.
        </p>
      </div>
      <ErrorBanner message={error ?? loaded.error ?? undefined} />
      <SuccessBanner message={notice ?? undefined} />
      {settings && (
        <>
          <Card>
            <CardHeader>
              <CardTitle>Cut-over date</CardTitle>
              <CardDescription>
                {settings.cutover_confirmed
                  ? `Documents dated from ${formatDate(settings.cutover_date)} post to the ledger.`
                  : `Nothing posts yet. Documents will post from the date you confirm; proposed: ${formatDate(settings.default_cutover)}, the start of the financial year.`}
              </CardDescription>
            </CardHeader>
            <CardContent className="flex flex-wrap items-end gap-3">
              <div className="space-y-1">
                <Label htmlFor="cutover-date">Post documents dated from</Label>
                <Input id="cutover-date" type="date" value={cutover} onChange={(e) => setCutover(e.target.value)} />
              </div>
              <Button onClick={() => void save()} disabled={busy}>
                {settings.cutover_confirmed ? 'Save settings' : 'Confirm cut-over'}
              </Button>
              {settings.cutover_confirmed && (
                <Button variant="outline" onClick={() => void catchUp()} disabled={busy}>
                  Post earlier documents
                </Button>
              )}
            </CardContent>
          </Card>
          {settings.missing.length > 0 && (
            <Card>
              <CardHeader>
                <CardTitle>Missing accounts</CardTitle>
                <CardDescription>
                  {settings.missing.length} postings have no account yet. Create them with their usual names, or choose an account
                  below.
                </CardDescription>
              </CardHeader>
              <CardContent>
                <Button onClick={() => void createMissing()} disabled={busy}>
                  Create missing accounts
                </Button>
              </CardContent>
            </Card>
          )}
          {(report ?? loaded.data?.catchups[0]) && (
            <Card>
              <CardHeader>
                <CardTitle>Last catch-up</CardTitle>
              </CardHeader>
              <CardContent>
                <CatchUpResult report={(report ?? loaded.data?.catchups[0]) as CatchUpReport} />
              </CardContent>
            </Card>
          )}
          {settings.missing.length === 0 && (
            <>
              <OpeningReceivableCard onAdded={() => invalidate(['control-checks'])} />
              <GatewayPayoutCard
                banks={active.filter((a) => a.account_type === 'asset')}
                gateways={settings.clearing_by_gateway}
                onRecorded={() => invalidate(['control-checks'])}
              />
            </>
          )}
          <DataTable
            label="Posting accounts"
            columns={columns}
            rows={settings.accounts}
            rowKey={(row) => row.role}
            empty="No postings"
          />
          {settings.income_by_service.length > 0 && (
            <DataTable
              label="Income by service"
              columns={incomeColumns}
              rows={settings.income_by_service}
              rowKey={(row) => row.role}
              empty="No services"
            />
          )}
          {settings.clearing_by_gateway.length > 0 && (
            <DataTable
              label="Clearing account by gateway"
              columns={clearingColumns}
              rows={settings.clearing_by_gateway}
              rowKey={(row) => row.role}
              empty="No gateways"
            />
          )}
        </>
      )}
    </main>
  );
}
