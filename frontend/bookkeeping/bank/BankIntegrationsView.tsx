import { Building2 } from 'lucide-react';
import { Button, Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import { Badge } from '@/core/ui/Feedback';

const BANKS = [
  { short: 'FNB', name: 'First National Bank' },
  { short: 'Nedbank', name: 'Nedbank Limited' },
  { short: 'ABSA', name: 'ABSA Bank Limited' },
  { short: 'Capitec', name: 'Capitec Bank' },
  { short: 'Standard Bank', name: 'Standard Bank' },
];

const EXPECT = [
  ['Automatic Transaction Sync', 'Bank transactions arrive in your books without manual imports.'],
  ['Real-Time Balance Updates', 'Account balances follow your bank as money moves.'],
  ['Secure Bank-Level Encryption', 'Connections are encrypted end to end and never store your banking password.'],
  ['Automatic Reconciliation', 'Bank lines are matched to your recorded transactions for you.'],
];

export default function BankIntegrationsView() {
  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">Banking</h1>
        <p className="text-sm text-muted-foreground">Connect your bank accounts for seamless transaction management</p>
      </div>
      <div role="status" className="rounded-md border border-primary/30 bg-primary/10 px-4 py-3 text-sm">
        Bank Integrations Coming Soon
      </div>
      <h2 className="text-lg font-semibold">Available Bank Integrations</h2>
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
        {BANKS.map((bank) => (
          <Card key={bank.short}>
            <CardHeader className="flex-row items-center justify-between space-y-0">
              <div className="flex items-center gap-2">
                <Building2 className="h-5 w-5 text-muted-foreground" aria-hidden="true" />
                <div>
                  <CardTitle className="text-base">{bank.short}</CardTitle>
                  <p className="text-sm text-muted-foreground">{bank.name}</p>
                </div>
              </div>
              <Badge>Coming Soon</Badge>
            </CardHeader>
            <CardContent className="space-y-2">
              <Button disabled className="w-full">
                Link Account
              </Button>
              <p className="text-xs text-muted-foreground">Integration in development</p>
            </CardContent>
          </Card>
        ))}
      </div>
      <Card>
        <CardHeader>
          <CardTitle>What to Expect</CardTitle>
        </CardHeader>
        <CardContent>
          <ol className="space-y-3">
            {EXPECT.map(([title, text], index) => (
              <li key={title} className="flex gap-3">
                <span className="font-semibold">{index + 1}.</span>
                <div>
                  <p className="font-medium">{title}</p>
                  <p className="text-sm text-muted-foreground">{text}</p>
                </div>
              </li>
            ))}
          </ol>
        </CardContent>
      </Card>
    </div>
  );
}
