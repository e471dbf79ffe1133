// VAT under Bookkeeping: the business's registration and tax period, its VAT codes with their
// dated rates, and the list of its returns.
import { useEffect, useState } from 'react';
import { Link } from 'react-router';
import { formatDate } from '@/core/lib/dates';
import { formatMoney } from '@/core/lib/money';
import { invalidate, useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { vatApi, type VatCode, type VatSettings } from './api';

const CATEGORIES = [
  ['A', 'A: two-monthly, ending Jan, Mar, May, Jul, Sep, Nov'],
  ['B', 'B: two-monthly, ending Feb, Apr, Jun, Aug, Oct, Dec'],
  ['C', 'C: monthly'],
  ['D', 'D: six-monthly, ending Feb and Aug'],
  ['E', 'E: annual, ending Feb'],
] as const;

function SettingsCard({ settings, onSaved }: { settings: VatSettings; onSaved: (message: string) => void }) {
  const { requireId } = usePortfolioScope();
  const [form, setForm] = useState(settings);
  useEffect(() => setForm(settings), [settings]);
  const saving = useMutation(
    async () =>
      vatApi.saveSettings(requireId(), {
        registered: form.registered,
        vat_number: form.vat_number.trim(),
        registration_date: form.registration_date,
        category: form.category,
        basis: form.basis,
        version: settings.version,
      }),
    [],
    { errorMessage: 'Failed to save the VAT settings' },
  );
  const save = async () => {
    onSaved('');
    const result = await saving.run();
    if (!result.ok) return;
    onSaved('VAT settings saved.');
    invalidate(['vat']);
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>VAT settings</CardTitle>
        <CardDescription>
          A registered vendor charges VAT by each line&apos;s VAT code and issues tax invoices; a business that is not registered
          charges none.
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <label className="flex items-center gap-2">
          <input type="checkbox" checked={form.registered} onChange={(e) => setForm({ ...form, registered: e.target.checked })} />
          Registered for VAT
        </label>
        <div className="grid gap-3 sm:grid-cols-2">
          <div>
            <Label htmlFor="vat-number">VAT number</Label>
            <Input
              id="vat-number"
              inputMode="numeric"
              maxLength={10}
              value={form.vat_number}
              onChange={(e) => setForm({ ...form, vat_number: e.target.value })}
            />
          </div>
          <div>
            <Label htmlFor="vat-registered-on">Registration date</Label>
            <Input
              id="vat-registered-on"
              type="date"
              value={form.registration_date}
              onChange={(e) => setForm({ ...form, registration_date: e.target.value })}
            />
          </div>
          <div>
            <Label htmlFor="vat-category">Tax period category</Label>
            <Select
              id="vat-category"
              value={form.category}
              onChange={(e) => setForm({ ...form, category: e.target.value as VatSettings['category'] })}
            >
              {CATEGORIES.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </Select>
          </div>
          <div>
            <Label htmlFor="vat-basis">Accounting basis</Label>
            <Select
              id="vat-basis"
              value={form.basis}
              onChange={(e) => setForm({ ...form, basis: e.target.value as VatSettings['basis'] })}
            >
              <option value="invoice">Invoice basis</option>
              <option value="payments">Payments basis</option>
            </Select>
          </div>
        </div>
        {settings.first_period_end ? <p>First VAT period ends {formatDate(settings.first_period_end)}.</p> : null}
        <Button onClick={() => void save()} disabled={saving.pending}>
          {saving.pending ? 'Saving' : 'Save VAT settings'}
        </Button>
        <ErrorBanner message={saving.error} />
      </CardContent>
    </Card>
  );
}

function CodesCard({ codes }: { codes: VatCode[] }) {
  const { requireId } = usePortfolioScope();
  const [codeId, setCodeId] = useState('');
  const [from, setFrom] = useState('');
  const [rate, setRate] = useState('');
  const adding = useMutation(async () => vatApi.addRate(requireId(), Number(codeId), { effective_from: from, rate }), [], {
    errorMessage: 'Failed to add the rate',
  });
  const add = async () => {
    const result = await adding.run();
    if (!result.ok) return;
    setFrom('');
    setRate('');
    invalidate(['vat']);
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>VAT codes</CardTitle>
        <CardDescription>Each code reports in its VAT201 box; a new rate takes effect from its date.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <table className="w-full text-left" data-testid="vat-codes">
          <thead>
            <tr>
              <th scope="col">Code</th>
              <th scope="col">Name</th>
              <th scope="col">Used on</th>
              <th scope="col">Box</th>
              <th scope="col">Rate today</th>
              <th scope="col">Rates</th>
            </tr>
          </thead>
          <tbody>
            {codes.map((c) => (
              <tr key={c.id} className="border-t border-border">
                <td>{c.code}</td>
                <td>{c.name}</td>
                <td>{c.direction === 'output' ? 'Sales' : 'Purchases'}</td>
                <td>{c.box || '—'}</td>
                <td>{c.rate}%</td>
                <td>{c.rates.map((r) => `${r.rate}% from ${formatDate(r.effective_from)}`).join('; ')}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <div className="flex flex-wrap items-end gap-2">
          <div>
            <Label htmlFor="vat-rate-code">Code</Label>
            <Select id="vat-rate-code" value={codeId} onChange={(e) => setCodeId(e.target.value)}>
              <option value="">Choose a code</option>
              {codes.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.code} {c.name}
                </option>
              ))}
            </Select>
          </div>
          <div>
            <Label htmlFor="vat-rate-from">Effective from</Label>
            <Input id="vat-rate-from" type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
          </div>
          <div>
            <Label htmlFor="vat-rate-value">Rate (%)</Label>
            <Input id="vat-rate-value" inputMode="decimal" value={rate} onChange={(e) => setRate(e.target.value)} />
          </div>
          <Button onClick={() => void add()} disabled={adding.pending || !codeId || !from || !rate}>
            Add dated rate
          </Button>
        </div>
        <ErrorBanner message={adding.error} />
      </CardContent>
    </Card>
  );
}

export default function VatView() {
  const { portfolioId } = usePortfolioScope();
  const [saved, setSaved] = useState('');
  const settings = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'settings'], () =>
    vatApi.settings(portfolioId!),
  );
  const codes = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'codes'], () => vatApi.codes(portfolioId!));
  const returns = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'returns'], () =>
    vatApi.returns(portfolioId!),
  );
  return (
    <div className="space-y-4">
      <h1 className="text-2xl font-semibold">VAT</h1>
      <ErrorBanner message={settings.error ?? codes.error ?? returns.error} />
      <SuccessBanner message={saved} />
      {settings.data ? <SettingsCard settings={settings.data} onSaved={setSaved} /> : null}
      <Card>
        <CardHeader>
          <CardTitle>VAT returns</CardTitle>
          <CardDescription>Each VAT period from the first one; open a return to see its boxes.</CardDescription>
        </CardHeader>
        <CardContent className="text-sm">
          {(returns.data ?? []).length === 0 ? (
            <p>No VAT periods yet: register for VAT to see them.</p>
          ) : (
            <table className="w-full text-left" data-testid="vat-returns">
              <thead>
                <tr>
                  <th scope="col">Period</th>
                  <th scope="col">Status</th>
                  <th scope="col">Box 20</th>
                </tr>
              </thead>
              <tbody>
                {(returns.data ?? []).map((r) => (
                  <tr key={r.period_end} className="border-t border-border">
                    <td>
                      <Link className="text-primary underline" to={`/bookkeeping/vat/returns/${r.period_end}`}>
                        {formatDate(r.period_start)} – {formatDate(r.period_end)}
                      </Link>
                    </td>
                    <td>{r.status === 'filed' ? `Filed ${r.filed_on ? formatDate(r.filed_on) : ''}` : 'Open'}</td>
                    <td>{formatMoney(r.box_20)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </CardContent>
      </Card>
      {codes.data ? <CodesCard codes={codes.data} /> : null}
    </div>
  );
}
